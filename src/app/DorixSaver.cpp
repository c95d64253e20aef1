// One program, six faces: the builder, a built saver's settings dialog, the show, the
// preview inside a host window, the password change, and the Screen Saver panel.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Faces.h"
#include "platform/CarriedRuntime.h"
#include "platform/Desktop.h"
#include "platform/ExePath.h"
#include "platform/Memory.h"
#include "platform/ProgramFolders.h"
#include "runtime/PasswordChange.h"
#include "runtime/RunMode.h"
#include "runtime/Settings.h"
#include "runtime/SlideRules.h"

using namespace dorix;

namespace {

int terminationPipe[2] = {-1, -1};

void OnTermination(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(terminationPipe[1], &byte, 1);
}

// SIGTERM and SIGINT close the face the normal way, so music stops and the saver
// flag is cleared, as XScreenSaver expects when it ends a display mode.
void QuitOnTermination(QObject* face) {
  if (pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, qApp);
  QPointer<QObject> guarded(face);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [guarded] {
    char byte;
    while (read(terminationPipe[0], &byte, 1) > 0) {
    }
    // A window's close() and the show session's are both slots.
    if (guarded) QMetaObject::invokeMethod(guarded, "close");
    QCoreApplication::exit(0);
  });
  struct sigaction sa {};
  sa.sa_handler = OnTermination;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

// The name of the desktop entry that starts this program.
std::string DesktopEntryId() {
  const std::string installed = dorix::platform::InstalledFolder();
  return dorix::platform::ExecutablePath().starts_with(installed) ? DORIX_APP_ID : "dorixsaver";
}

}  // namespace

int main(int argc, char** argv) {
  platform::ReturnLargeBuffersAtOnce();
  // A saver given away runs on the runtime it carries: the toolkit's plugins are that
  // runtime's, never those of the machine, which may be another version's.
  if (const auto runtime = platform::carried::RuntimeFolder())
    QCoreApplication::setLibraryPaths({QString::fromStdString(*runtime + "/" + platform::carried::kPlugins)});
  StartupValues& start = Startup();
  start = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  ApplyXScreenSaverWindow(start, std::getenv("XSCREENSAVER_WINDOW"));
  ApplyDisplay(start, std::getenv("DISPLAY"));
  if (start.RememberForeground) start.PreviousForegroundWindow = platform::Desktop().foregroundWindow();
  try {
    LoadSettings();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }

  const Face face = ChooseFace(start, Saver().Location.SaverName);
  if (face == Face::Usage) {
    std::fputs(UsageText(argv[0]).c_str(), stdout);
    return 0;
  }
  if (face == Face::Version) {
    std::printf("%s %s\n", Saver().Location.SaverName.c_str(), DORIX_VERSION);
    return 0;
  }
  if (face == Face::Fullscreen || face == Face::Preview) {
    // The show stays black then, as it should; but a user should hear why.
    if (const std::string why = BlackShowReason(Saver()); !why.empty())
      std::fprintf(stderr, "%s: %s: the show stays black\n", Saver().Location.SaverName.c_str(), why.c_str());
  }
  if (face == Face::ChangePassword) {
    ChangePassword(start.HostWindow);
    return 0;
  }
  if (face == Face::None) return 0;

  const std::string platform =
      ShowPlatform(face, start, std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"));
  if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  QApplication app(argc, argv);
  // Only the toolkit was to read it: what the program starts sees the session as it is.
  if (!platform.empty()) unsetenv("QT_QPA_PLATFORM");
  QApplication::setApplicationName(QString::fromStdString(Saver().Location.SaverName));
  // The builder's windows belong to its desktop entry, which gives the desktop its name
  // and icon: the package's entry for the installed program, the build's own
  // (dorixsaver.desktop) for a program in a build tree.
  if (face == Face::Builder) QGuiApplication::setDesktopFileName(QString::fromStdString(DesktopEntryId()));
  QObject* window = CreateFace(face);
  if (!window) {
    std::fprintf(stderr, "%s: this face of the program is not part of this build\n", argv[0]);
    return 2;
  }
  QuitOnTermination(window);
  // A window inside a foreign host is no top-level window to Qt, and the show session
  // no window at all, so their closing would not end the program by themselves.
  QObject::connect(window, &QObject::destroyed, qApp, &QCoreApplication::quit);
  const int rc = QApplication::exec();
  if (start.RunMode == rmShow && start.PreviousForegroundWindow != 0)
    platform::Desktop().activateWindow(start.PreviousForegroundWindow);
  // A show that has ended has stopped its music, hidden its windows and cleared the
  // saver flag; what is left is a picture it may still be decoding ahead, which the
  // application would wait for as it goes. A saver that ends, ends now.
  if (face == Face::Fullscreen || face == Face::Preview) {
    std::fflush(nullptr);
    std::_Exit(rc);
  }
  return rc;
}
