/*
 * Shows a yes-or-no question or a notice through the first dialog program that is in PATH and
 * starts, tried in the order zenity, kdialog, xmessage. Show gives that dialog's exit status, or
 * -1 when there is no display or no dialog started; AskOnDesktop and TellOnDesktop turn that
 * status into their answers.
 */
#include "installer/Question.h"

#include <cstdlib>
#include <vector>

#include "platform/Process.h"

namespace dorix::installer {

using platform::ErrorOutput;
using platform::ProcessResult;
using platform::ProgramExists;
using platform::RunProcess;

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as no display.
    if (v && *v) return true;
  }
  return false;
}

// Each dialog program's command line; each answers yes with exit status 0.
enum class Kind { Question, Notice };
// The list's order is the order Show tries them in.
std::vector<std::vector<std::string>> Dialogs(Kind kind, const std::string& title, const std::string& text) {
  const bool question = kind == Kind::Question;
  return {
      {"zenity", question ? "--question" : "--info", "--no-markup", "--title=" + title, "--text=" + text},
      {"kdialog", "--title", title, question ? "--yesno" : "--msgbox", text},
      {"xmessage", "-title", title, "-center", "-buttons", question ? "Yes:0,No:1" : "OK:0", "-default",
       question ? "No" : "OK", text},
  };
}

// The exit status of the first dialog that starts, or -1.
int Show(Kind kind, const std::string& title, const std::string& text) {
  if (!HasDisplay()) return -1;
  for (const auto& dialog : Dialogs(kind, title, text)) {
    // A program missing from PATH is skipped without being run.
    if (!ProgramExists(dialog.front())) continue;
    const ProcessResult r = RunProcess(dialog, ErrorOutput::Discard);
    if (r.started) return r.status;
  }
  return -1;
}

}  // namespace

Answer AskOnDesktop(const std::string& title, const std::string& question) {
  const int status = Show(Kind::Question, title, question);
  if (status < 0) return Answer::CannotAsk;
  // Any other non-negative status, such as 1 from xmessage's No button, reads as No.
  return status == 0 ? Answer::Yes : Answer::No;
}

bool TellOnDesktop(const std::string& title, const std::string& text) {
  // The notice's status is ignored: only whether a dialog was shown matters.
  return Show(Kind::Notice, title, text) >= 0;
}

}  // namespace dorix::installer
