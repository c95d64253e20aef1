#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <atomic>
#include <mutex>

namespace dorix::platform {

namespace {

bool IsMailAddress(const QString& text) {
  static const QRegularExpression mail(QStringLiteral(R"(^[^@\s/:]+@[^@\s/:]+\.[^@\s/:]+$)"));
  return mail.match(text).hasMatch();
}

bool DesktopOpen(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

std::mutex recordMutex;
std::vector<QUrl> recorded;

bool RecordOpen(const QUrl& url) {
  std::lock_guard lock(recordMutex);
  recorded.push_back(url);
  return true;
}

const ShellBackend kDesktop{"desktop", DesktopOpen};
const ShellBackend kRecording{"recording", RecordOpen};
std::atomic<const ShellBackend*> chosen{nullptr};

bool OpenWith(const QUrl& url) {
  return url.isValid() && Shell().open(url);
}

}  // namespace

QUrl ShellUrl(const std::string& target) {
  const QString text = QString::fromStdString(target).trimmed();
  if (text.isEmpty()) return {};
  if (IsMailAddress(text)) return QUrl(QStringLiteral("mailto:") + text);
  return QUrl::fromUserInput(text, QDir::currentPath());
}

QUrl WebUrl(const std::string& address) {
  const QString text = QString::fromStdString(address).trimmed();
  if (text.isEmpty()) return {};
  if (IsMailAddress(text)) return QUrl(QStringLiteral("mailto:") + text);
  // Without a working folder nothing relative is taken for a file.
  const QUrl url = QUrl::fromUserInput(text);
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("mailto")) return url.path().isEmpty() ? QUrl() : url;
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp"))
    return {};
  return url.host().isEmpty() ? QUrl() : url;
}

bool ShellOpen(const std::string& target) {
  return OpenWith(ShellUrl(target));
}
bool ShellOpenWebAddress(const std::string& address) {
  return OpenWith(WebUrl(address));
}

const ShellBackend& DesktopShell() {
  return kDesktop;
}
const ShellBackend& RecordingShell() {
  return kRecording;
}

const ShellBackend& Shell() {
  const ShellBackend* b = chosen.load();
  if (b) return *b;
  // Before the application exists the display is not known yet: decide later.
  if (!qGuiApp) return kRecording;
  const QString platform = QGuiApplication::platformName();
  const bool onScreen = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
  b = onScreen ? &kDesktop : &kRecording;
  chosen.store(b);
  return *b;
}

std::vector<QUrl> RecordedShellOpens() {
  std::lock_guard lock(recordMutex);
  return recorded;
}

void ClearRecordedShellOpens() {
  std::lock_guard lock(recordMutex);
  recorded.clear();
}

void UseShell(const ShellBackend* backend) {
  chosen.store(backend);
}

}  // namespace dorix::platform
