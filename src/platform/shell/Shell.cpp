/*
 * Turns user text into URLs and hands them to one of two open backends: one runs xdg-open (or Qt's
 * own opener), the other only records the URL. Shell picks the backend from the Qt platform and
 * caches the choice in an atomic. UseShell overrides the choice or resets it. ShellOpen and
 * ShellOpenWebAddress both go through OpenWith, which drops invalid URLs before any backend sees
 * them. The recorded list is guarded by a mutex.
 */
#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <mutex>

namespace dorix::platform {

namespace {

bool IsMailAddress(const QString& text) {
  static const QRegularExpression mail(QStringLiteral(R"(^[^@\s/:]+@[^@\s/:]+\.[^@\s/:]+$)"));
  return mail.match(text).hasMatch();
}

// How long xdg-open gets to fail: it gives up at once when it finds no program, and
// one that has found its program may stay until that program ends.
constexpr int kFailureWatchMs = 15000;

// The text used in failure messages: a path for a local file, otherwise the display form of the
// URL.
std::string Described(const QUrl& url) {
  return (url.isLocalFile() ? url.toLocalFile() : url.toDisplayString()).toStdString();
}

bool DesktopOpen(const QUrl& url, const ShellFailure& late) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  // Without xdg-open, Qt looks for the desktop's own programs itself.
  if (opener.isEmpty()) return QDesktopServices::openUrl(url);
  // Parented to the application so it is deleted at exit if still running; otherwise it deletes
  // itself once it finishes.
  auto* process = new QProcess(qApp);
  process->setProgram(opener);
  // A local file goes to xdg-open as a path, any other URL fully encoded.
  process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // A crash or a non-zero exit within the watch is reported through late, when one is given.
  QObject::connect(process, &QProcess::finished, process,
                   [process, url, late](int code, QProcess::ExitStatus status) {
                     if (late && (status != QProcess::NormalExit || code != 0))
                       late("no program could be started to open " + Described(url));
                     process->deleteLater();
                   });
  // Past the watch, whatever happens is the opened program's business.
  QTimer::singleShot(kFailureWatchMs, process, [process] {
    // Drops the failure handler so that a later exit of the opened program is not reported, but
    // the process is still deleted when it ends.
    process->disconnect();
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  });
  process->start();
  // When xdg-open cannot start at all, the failure is reported at once as false. Deleting the
  // process also cancels the watch timer, whose context it is.
  if (!process->waitForStarted()) {
    delete process;
    return false;
  }
  return true;
}

std::mutex recordMutex;
std::vector<QUrl> recorded;

// Always succeeds; late is never called.
bool RecordOpen(const QUrl& url, const ShellFailure&) {
  std::lock_guard lock(recordMutex);
  recorded.push_back(url);
  return true;
}

const ShellBackend kDesktop{"desktop", DesktopOpen};
const ShellBackend kRecording{"recording", RecordOpen};
// nullptr means no backend has been chosen yet.
std::atomic<const ShellBackend*> chosen{nullptr};

bool OpenWith(const QUrl& url, const ShellFailure& late) {
  // An invalid URL, such as one made from blank text, gives false without reaching any backend.
  return url.isValid() && Shell().open(url, late);
}

}  // namespace

QUrl ShellUrl(const std::string& target) {
  const QString text = QString::fromStdString(target).trimmed();
  if (text.isEmpty()) return {};
  if (IsMailAddress(text)) return QUrl(QStringLiteral("mailto:") + text);
  // Given the current folder, fromUserInput turns an existing relative file into that file's URL.
  return QUrl::fromUserInput(text, QDir::currentPath());
}

QUrl WebUrl(const std::string& address) {
  const QString text = QString::fromStdString(address).trimmed();
  if (text.isEmpty()) return {};
  if (IsMailAddress(text)) return QUrl(QStringLiteral("mailto:") + text);
  // Without a working folder nothing relative is taken for a file.
  const QUrl url = QUrl::fromUserInput(text);
  // "example.com" comes back as http with host example.com and passes, while a file URL fails on
  // its scheme.
  const QString scheme = url.scheme().toLower();
  // A bare "mailto:" with nothing after it is refused.
  if (scheme == QLatin1String("mailto")) return url.path().isEmpty() ? QUrl() : url;
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp"))
    return {};
  // A web scheme without a host is refused.
  return url.host().isEmpty() ? QUrl() : url;
}

bool ShellOpen(const std::string& target, const ShellFailure& late) {
  return OpenWith(ShellUrl(target), late);
}
bool ShellOpenWebAddress(const std::string& address, const ShellFailure& late) {
  return OpenWith(WebUrl(address), late);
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
  // The offscreen and minimal platforms have no real display, so they get the recording backend.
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

// Storing nullptr makes the next Shell call choose again.
void UseShell(const ShellBackend* backend) {
  chosen.store(backend);
}

}  // namespace dorix::platform
