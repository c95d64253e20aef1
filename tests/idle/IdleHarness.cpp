/*
 * Builds what the idle tests share. MakeSaver turns the built dorixsaver into a named saver with
 * one solid-colour picture, and WriteRecord writes the INI record that names it and sets desktop
 * values. WatcherRun starts dorixidle with --verbose, gathers its merged output into whole lines
 * and waits for patterns in them. Every WatcherRun query calls Read first, so output is taken in
 * only when a test asks. The `after` argument lets a test match only lines logged after a count it
 * took earlier with LineCount.
 */
#include "idle/IdleHarness.h"

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include "platform/IniFile.h"
#include "support/PlainUser.h"
#include "support/TestSupport.h"

namespace dorix::test {

// Makes three files sharing one name: a copy of the saver program, a 320x240 picture filled with
// color, and a .002 settings file that lists that picture.
QString MakeSaver(const QString& folder, const QString& name, QColor color) {
  QDir().mkpath(folder);
  QString exe = folder + "/" + name + ".scr";
  // An earlier copy is removed first, since QFile::copy does not overwrite an existing file.
  QFile::remove(exe);
  QFile::copy(QString::fromStdString(BuildDir() + "/dorixsaver"), exe);
  const QString picture = folder + "/" + name + ".bmp";
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(color);
  image.save(picture);
  QFile settings(folder + "/" + name + ".002");
  settings.open(QIODevice::WriteOnly | QIODevice::Truncate);
  // PlayMusic=0 keeps the show silent; the picture's full path is the key under [Pictures].
  settings.write("[Set]\nImageInterval=30\nEffectSpeed=1\nPlayMusic=0\n[Pictures]\n" + picture.toUtf8() +
                 "=1\n");
  return exe;
}

void WriteRecord(const QString& configHome, const QString& saver,
                 const std::map<std::string, std::string>& desktop) {
  const QString folder = configHome + "/dorixsaver";
  QDir().mkpath(folder);
  IniFile system((folder + "/system.INI").toStdString());
  // Only a null saver removes SCRNSAVE.EXE; an empty but non-null string is still written as the
  // value.
  if (saver.isNull()) {
    system.DeleteKey("boot", "SCRNSAVE.EXE");
  } else {
    system.WriteString("boot", "SCRNSAVE.EXE", saver.toStdString());
  }
  IniFile registry((folder + "/registry.ini").toStdString());
  // registry.ini is created owner-only (0600), and all desktop values go through one Batch ended
  // by Commit.
  registry.SetCreateMode(0600);
  IniFile::Batch batch(registry);
  for (const auto& [key, value] : desktop) registry.WriteString("Control Panel\\desktop", key, value);
  batch.Commit();
}

// SIGTERM first gives the watcher 5 s to end on its own; only then is it killed outright, with 2 s
// more to reap it.
WatcherRun::~WatcherRun() {
  if (process_.state() != QProcess::NotRunning) {
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(2000);
    }
  }
}

void WatcherRun::Start(const QProcessEnvironment& env, const QStringList& args, const PlainUser* user) {
  process_.setProcessEnvironment(env);
  process_.setProcessChannelMode(QProcess::MergedChannels);
  const QString program = QString::fromStdString(BuildDir() + "/dorixidle");
  // With a user, PlainUser::Command wraps the call so dorixidle runs as that user; --verbose
  // always comes before the caller's args.
  const QStringList command = user ? user->Command(program, QStringList{"--verbose"} + args)
                                   : QStringList{program, "--verbose"} + args;
  process_.start(command.first(), command.mid(1));
  // The start result is not checked here: a failed start shows later as a WaitFor that returns
  // false once the process is NotRunning.
  process_.waitForStarted(5000);
}

// Text after the last newline waits in partial_ until its newline arrives, so lines_ holds only
// whole lines. For example, reads of "ab\nc" and then "d\n" give the lines "ab" and "cd".
void WatcherRun::Read() {
  partial_ += process_.readAll();
  int nl;
  while ((nl = partial_.indexOf('\n')) >= 0) {
    lines_ << QString::fromUtf8(partial_.left(nl));
    partial_.remove(0, nl + 1);
  }
}

bool WatcherRun::WaitFor(const QString& text, int ms, int after) {
  // Escaping makes text match literally, so dots or brackets in a log message are not read as
  // regex syntax.
  return WaitFor(QRegularExpression(QRegularExpression::escape(text)), ms, after);
}

bool WatcherRun::WaitFor(const QRegularExpression& pattern, int ms, int after) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    Read();
    for (int i = after; i < lines_.size(); ++i)
      if (lines_[i].contains(pattern)) return true;
    // Each pass checks the lines, then the deadline, then the process, and waits at most 100 ms
    // for output, so a wait may overrun by about that much.
    if (clock.elapsed() >= ms) return false;
    // An ended watcher writes nothing more: one last Read catches what it wrote before exiting,
    // and the wait gives up without running out the clock.
    if (process_.state() == QProcess::NotRunning) {
      Read();
      for (int i = after; i < lines_.size(); ++i)
        if (lines_[i].contains(pattern)) return true;
      return false;
    }
    process_.waitForReadyRead(100);
  }
}

// Counts matching lines across the whole log, ignoring any earlier count, by plain substring.
int WatcherRun::Count(const QString& text) {
  Read();
  int n = 0;
  for (const QString& l : lines_) n += l.contains(text) ? 1 : 0;
  return n;
}

int WatcherRun::LineCount() {
  Read();
  return static_cast<int>(lines_.size());
}

QString WatcherRun::Log() {
  Read();
  return lines_.join('\n');
}

bool WatcherRun::WaitForEnd(int ms) {
  const bool ended = process_.waitForFinished(ms);
  // Reading after the wait lets Log and Count include the watcher's last output.
  Read();
  return ended;
}

// Takes the number in the first [digits.digits] of line, for example 12.5 from "[12.500] started";
// returns -1 when the line has none.
double StampOf(const QString& line) {
  static const QRegularExpression stamp(R"(\[(\d+\.\d+)\])");
  const auto m = stamp.match(line);
  return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

}  // namespace dorix::test
