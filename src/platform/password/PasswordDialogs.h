#pragma once

class QWidget;

namespace dorix::password {

// Asks for the password until it matches or the user cancels; true when it matched.
bool AskToUnlock(QWidget* owner);
// Asks for a new password twice; false when cancelled or the store refused it.
bool AskForNewPassword(QWidget* owner);

}  // namespace dorix::password
