#pragma once

#include <QObject>
#include <QString>

class QProcess;

namespace dorix {

// The installer compiler as a child process, never waited for: its standard output is
// read on the main thread as it arrives, one "<code> <text>" report a line, and each
// report reaches Reported from the event loop (so a receiver may open a modal window).
// Every run ends with one final report (a code other than progress): the compiler's
// own, or, when it cannot be started or ends without one, a failure made here after a
// progress line that says why. Reports after the final one are ignored.
//
// Each run gets a private temporary folder as the compiler's TMPDIR. When the compiler
// has ended, however it ended (killed outright included), what it left there and its
// hidden partial installer are cleared with the folder.
class CompilerRun : public QObject {
  Q_OBJECT

 public:
  // The failure code a run ends with when the compiler gave none.
  static constexpr int kNoFinalReport = 1;

  explicit CompilerRun(QObject* parent);
  ~CompilerRun() override;

  // Starts program with its one argument. A run still in progress is given up first.
  void Start(const QString& program, const QString& argument);
  // Between Start and the final report.
  bool Running() const { return process_ != nullptr; }
  // Ends a run in progress without a report: the compiler is asked to stop (it clears
  // its own files), killed if it has not ended within a few seconds, and what it left is
  // cleared. Returns once it has ended.
  void Stop();

 signals:
  void Reported(int code, const QString& text);

 private:
  void ReadReports(QProcess* process, bool atEnd);
  void Deliver(int code, const QString& text);
  void Fail(const QString& why);
  void Finish();

  QProcess* process_ = nullptr;
};

}  // namespace dorix
