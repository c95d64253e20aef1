// One program, five faces: the builder, a built saver's settings dialog, the show,
// the preview inside a host window, and the password change.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "runtime/Faces.h"
#include "runtime/PasswordChange.h"
#include "runtime/RunMode.h"
#include "runtime/Settings.h"

using namespace dorix;

int main(int argc, char** argv) {
  StartupValues& start = Startup();
  // Parsed first, since remembering the foreground window and choosing the face both depend on it.
  start = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  // The window in front is noted now so it can be activated again once the show ends.
  if (start.RememberForeground) start.PreviousForegroundWindow = platform::Desktop().foregroundWindow();
  try {
    // A failed settings load is printed but not fatal; the program carries on with whatever
    // Saver() then holds.
    LoadSettings();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }

  const Face face = ChooseFace(start, Saver().Location.SaverName);
  // The password change and the no-face case both return before any QApplication is created here.
  if (face == Face::ChangePassword) {
    ChangePassword(start.HostWindow);
    return 0;
  }
  if (face == Face::None) return 0;

  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromStdString(Saver().Location.SaverName));
  QWidget* window = CreateFaceWindow(face);
  // A face with no window in this build ends the program with exit code 2.
  if (!window) {
    std::fprintf(stderr, "%s: this face of the program is not part of this build\n", argv[0]);
    return 2;
  }
  const int rc = QApplication::exec();
  // Only the show hands the foreground back, and only when a window was remembered.
  if (start.RunMode == rmShow && start.PreviousForegroundWindow != 0)
    platform::Desktop().activateWindow(start.PreviousForegroundWindow);
  return rc;
}
