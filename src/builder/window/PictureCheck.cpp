#include "builder/window/PictureCheck.h"

#include <QMetaObject>
#include <exception>

#include "media/Picture.h"
#include "runtime/Settings.h"

namespace dorix {

namespace {

// Decoding into a small box still reads the whole file: what fails here fails in the show.
constexpr FitBox kCheckBox{64, 64};

// Whether the show can draw the picture. How a decoder failed (a library's error
// number) means nothing to the user and is not kept: the file is named instead.
bool Shows(const std::string& path) {
  try {
    PictureHolder picture;
    LoadPictureByExtension(picture, path, kCheckBox);
    return !picture.IsEmpty();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

PictureCheck::PictureCheck(QObject* parent) : QObject(parent) {}

PictureCheck::~PictureCheck() {
  Stop();
}

void PictureCheck::Stop() {
  cancel_.store(true);
  if (worker_.joinable()) worker_.join();
  cancel_.store(false);
  running_ = false;
  ++run_;  // what the stopped thread posted is not this check's
}

void PictureCheck::Start(std::vector<std::string> pictures) {
  Stop();
  running_ = true;
  const unsigned run = run_;
  worker_ = std::thread([this, run, pictures = std::move(pictures)] {
    Result result;
    const int total = static_cast<int>(pictures.size());
    for (int i = 0; i < total; ++i) {
      if (cancel_.load()) return;
      const std::string& path = pictures[static_cast<size_t>(i)];
      if (!FileExists(path) || Shows(path)) {
        result.kept.push_back(path);
      } else {
        result.unshown << QStringLiteral("%1: damaged, or not the kind of picture its name says")
                              .arg(QString::fromStdString(path));
      }
      QMetaObject::invokeMethod(
          this,
          [this, run, done = i + 1, total] {
            if (run == run_) emit Progress(done, total);
          },
          Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(
        this,
        [this, run, result = std::move(result)]() mutable {
          if (run != run_) return;
          if (worker_.joinable()) worker_.join();
          running_ = false;
          result_ = std::move(result);
          emit Finished();
        },
        Qt::QueuedConnection);
  });
}

}  // namespace dorix
