#pragma once

#include <QColor>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <map>
#include <string>

namespace dorix::test {

class PlainUser;

// A built saver for the watcher to start: the program under the name given, in
// folder, beside its settings, showing one picture of one colour (no music).
QString MakeSaver(const QString& folder, const QString& name, QColor color);

// The record the watcher reads, under configHome/dorixsaver/, written by the program's
// own INI store as the installer and the builder write it. Values in registry are
// [Control Panel\desktop]'s.
void WriteRecord(const QString& configHome, const QString& saver,
                 const std::map<std::string, std::string>& desktop);

// dorixidle --verbose, with standard output and error read as lines. Ends with
// SIGTERM when it goes away.
class WatcherRun {
 public:
  ~WatcherRun();
  // As the plain user where one is given.
  void Start(const QProcessEnvironment& env, const QStringList& args = {}, const PlainUser* user = nullptr);
  // Waits for a line holding text that came after the first `after` lines.
  bool WaitFor(const QString& text, int ms, int after = 0);
  bool WaitFor(const QRegularExpression& pattern, int ms, int after = 0);
  int Count(const QString& text);
  int LineCount();
  QString Log();
  QProcess& Process() { return process_; }
  bool WaitForEnd(int ms);

 private:
  void Read();
  QProcess process_;
  QStringList lines_;
  QByteArray partial_;
};

// The seconds between two of the watcher's log lines (its [seconds] stamps).
double StampOf(const QString& line);

}  // namespace dorix::test
