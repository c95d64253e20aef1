#pragma once

#include <string>

namespace dorix::installer {

// A yes-or-no question, and a notice, in the desktop's own dialogs for a program started
// from a launcher, without a terminal: zenity (GNOME and most desktops), kdialog (KDE)
// or xmessage (any X11 session), the first that runs. No shell is involved and the
// texts are shown as plain text.
enum class Answer { Yes, No, CannotAsk };

Answer AskOnDesktop(const std::string& title, const std::string& question);
// Shown until the user closes it; false when no dialog could be shown.
bool TellOnDesktop(const std::string& title, const std::string& text);

}  // namespace dorix::installer
