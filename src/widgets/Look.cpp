/*
 * Sets the application's look: Fusion as the base style, then a skin style sheet from the given
 * folder. The sheet built into the resources is used when the skin is missing or refused. ReadSkin
 * refuses files over the size cap, read errors, and text that IsUsableStyleSheet rejects.
 */
#include "widgets/Look.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

#include "platform/Module.h"
#include "widgets/StyleSheetCheck.h"

namespace dorix::widgets {

namespace {

// A skin is a page of text; anything far larger is not one.
constexpr qint64 kMaxSkinBytes = 1 << 20;

}  // namespace

QString BuiltInStyleSheet() {
  QFile f(QStringLiteral(":/dorix/DorixSaver.003"));
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

std::optional<QString> ReadSkin(const std::string& folder) {
  const std::string path = platform::FindFileIgnoringCase(folder, kSkinFileName);
  if (path.empty()) return std::nullopt;
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxSkinBytes) return std::nullopt;
  // At most one byte past the cap is read, whatever size the file reported.
  const QByteArray text = f.read(kMaxSkinBytes + 1);
  if (f.error() != QFileDevice::NoError ||
      !IsUsableStyleSheet(std::string_view(text.constData(), text.size())))
    return std::nullopt;
  return QString::fromUtf8(text);
}

LookSource UseLook(const std::string& folder) {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
  const std::optional<QString> skin = ReadSkin(folder);
  qApp->setStyleSheet(skin ? *skin : BuiltInStyleSheet());
  return skin ? LookSource::Skin : LookSource::BuiltIn;
}

QFont TitleFont(const QFont& base, qreal factor) {
  QFont f = base;
  // A font set in pixels has no point size (it reads -1), so its pixel size is scaled instead.
  if (f.pointSizeF() > 0)
    f.setPointSizeF(f.pointSizeF() * factor);
  else
    f.setPixelSize(qRound(f.pixelSize() * factor));
  f.setBold(true);
  return f;
}

}  // namespace dorix::widgets
