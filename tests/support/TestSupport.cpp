/*
 * Gives tests a temporary folder that goes away with its Scratch object, file reading that returns
 * empty bytes on failure, and the build's fixed folder paths. It also gives a virtual X server run
 * as a child process, plus helpers that run X tools against an environment that must name that
 * server's display. Start() must succeed before Display() holds a value.
 */
#include "support/TestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

namespace dorix::test {

Scratch::Scratch() {
  dir_.setAutoRemove(true);
}

std::string Scratch::Path(const std::string& name) const {
  // With the default empty name this yields the folder followed by a lone '/'.
  return dir_.path().toStdString() + "/" + name;
}

std::string Scratch::Write(const std::string& name, const QByteArray& content) const {
  const std::string path = Path(name);
  // Missing parent folders in a name such as "a/b.txt" are created first, so the open below can
  // find its folder.
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
  QFile f(QString::fromStdString(path));
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(content);
  return path;
}

QByteArray Scratch::Read(const std::string& name) const {
  return ReadFile(Path(name));
}

QByteArray ReadFile(const std::string& path) {
  QFile f(QString::fromStdString(path));
  // An unreadable or missing file and an empty file both come back as empty bytes.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

std::string BuildDir() {
  return DORIX_BUILD_DIR;
}
std::string SourceDir() {
  return DORIX_SOURCE_DIR;
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    ::kill(static_cast<pid_t>(pid_), SIGTERM);
    int status = 0;
    ::waitpid(static_cast<pid_t>(pid_), &status, 0);
  }
}

bool Xvfb::Start(int width, int height) {
  // Xvfb picks a free display itself and writes its number to the pipe we give it.
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "pipe failed";
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The argument list ends with a null pointer as execlp needs; reaching the next line means the
    // program could not be run.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    error_ = "fork failed";
    return false;
  }
  pid_ = pid;
  char buf[32] = {};
  ssize_t got = 0;
  // Reads at most 31 bytes, stopping at end of stream or a newline. The zeroed buffer keeps the
  // text terminated for fromLatin1.
  while (got < static_cast<ssize_t>(sizeof buf) - 1) {
    const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - static_cast<size_t>(got));
    if (n <= 0) break;
    got += n;
    if (buf[got - 1] == '\n') break;
  }
  close(fds[0]);
  const QString number = QString::fromLatin1(buf).trimmed();
  // If the child exited without writing, as after _exit(127), the read sees end of stream at once
  // and the number is empty.
  if (number.isEmpty()) {
    error_ = "Xvfb did not start (is the xvfb package installed?)";
    return false;
  }
  display_ = ":" + number;
  return true;
}

QString RunTool(const QProcessEnvironment& env, const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  // On timeout the process is killed and waited for again. Whatever output came before the kill is
  // still returned.
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished();
  }
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QByteArray ScreenPng(const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start("import", {"-window", "root", "png:-"});
  p.waitForFinished(10000);
  return p.readAllStandardOutput();
}

QString WaitForWindow(const QProcessEnvironment& env, const QString& namePattern, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The do-while searches at least once even with a zero timeout, then polls every 100 ms. Only
  // the first line of xdotool's output, one window id, is kept.
  do {
    const QString id =
        RunTool(env, QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", namePattern})
            .section('\n', 0, 0);
    if (!id.isEmpty()) return id;
    QTest::qWait(100);
  } while (clock.elapsed() < timeoutMs);
  return {};
}

}  // namespace dorix::test
