#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

namespace dorix::test {

// A scratch folder that goes away with the test; paths come back as std::string.
class Scratch {
 public:
  Scratch();
  std::string Path(const std::string& name = {}) const;  // folder path ends in '/'
  std::string Write(const std::string& name, const QByteArray& content) const;
  QByteArray Read(const std::string& name) const;

 private:
  QTemporaryDir dir_;
};

QByteArray ReadFile(const std::string& path);

// The program and tools as the build lays them out.
std::string BuildDir();
std::string SourceDir();

// A virtual X server for end-to-end tests; Display() is ":N". Skips nothing: when
// Xvfb cannot start, Start() returns false and the test fails with the reason.
class Xvfb {
 public:
  Xvfb() = default;
  ~Xvfb();
  bool Start(int width = 1024, int height = 768);
  QString Display() const { return display_; }
  QString Error() const { return error_; }

 private:
  qint64 pid_ = 0;
  QString display_;
  QString error_;
};

// For end-to-end tests on a virtual X server: runs a tool (xdotool, xwininfo, import)
// to its end, 10 s at most, and gives its standard output, trimmed.
QString RunTool(const QProcessEnvironment& env, const QString& program, const QStringList& args);
// The whole screen as a PNG file's bytes (import), for QImage::fromData.
QByteArray ScreenPng(const QProcessEnvironment& env);
// The id of the first mapped window whose name matches the pattern, or empty when
// none appears within the time.
QString WaitForWindow(const QProcessEnvironment& env, const QString& namePattern, int timeoutMs = 15000);

}  // namespace dorix::test
