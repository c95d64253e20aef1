#pragma once

// What the show's tests start from: a scratch folder that also holds the user's
// configuration, a default record whose program folder is that folder, and pictures of
// one colour written into it. Header-only: the tests that use it link the runtime,
// which the common support library does not.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <memory>
#include <string>

#include "runtime/Settings.h"
#include "support/TestSupport.h"

namespace dorix::test {

class ShowFixture : public QObject {
 protected:
  // For each test's init(): a new folder and a new record.
  void NewShowScratch() {
    dir_ = std::make_unique<Scratch>();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_->Path("config")));
    ctx_ = SaverContext();
    ctx_.Location.ExeDir = dir_->Path();
  }

  // A picture of one colour at name in the scratch folder, in the format its extension
  // names; its full path.
  std::string Picture(const std::string& name, QColor color, QSize size = {160, 120}) const {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const std::string path = dir_->Path(name);
    image.save(QString::fromStdString(path));
    return path;
  }

  std::unique_ptr<Scratch> dir_;
  SaverContext ctx_;
};

}  // namespace dorix::test
