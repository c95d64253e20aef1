/*
 * Turns the command line and environment values into startup values, and those into the face the
 * program shows. ParseCommandLine reads only the first argument and the id after it;
 * ApplyXScreenSaverWindow and ApplyDisplay then adjust the result, and ChooseFace and ShowPlatform
 * read the adjusted values. Startup holds the one shared copy.
 */
#include "runtime/RunMode.h"

#include <algorithm>
#include <cctype>

#include "base/FileName.h"

namespace dorix {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// A function-local static: built on the first call and shared by every caller for the rest of the
// run.
StartupValues& Startup() {
  static StartupValues values;
  return values;
}

WindowId ParseHostWindow(const std::string& text) {
  if (text.empty()) return 0;
  size_t i = 0;
  int base = 10;
  // The 0x prefix needs at least one digit after it: "0x1A" gives 26, while "0x" alone is read in
  // decimal and gives 0 at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  }
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(text[i]));
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return 0;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Checked after each digit, so v never grows past the 32-bit range before the next multiply:
    // "4294967296" gives 0.
    if (v > 0xffffffffULL) return 0;  // X11 ids are 32-bit
  }
  return v;
}

StartupValues ParseCommandLine(const std::vector<std::string>& args) {
  StartupValues v;
  // No argument leaves rmNone, which ChooseFace turns into the builder or the settings dialog.
  if (args.empty()) return v;

  if (args[0] == "--help") {
    v.Info = InfoRequest::Usage;
    return v;
  }
  if (args[0] == "--version") {
    v.Info = InfoRequest::Version;
    return v;
  }
  if (args[0] == "--screen-saver") {
    v.RunMode = rmScreenSaverPanel;
    return v;
  }

  // XScreenSaver hands its preview window over as --window-id / -window-id, with the
  // id as the next argument or after an equals sign.
  const std::string first = LowerAscii(args[0]);
  const auto host = [&v](const std::string& text) {
    v.HostWindow = ParseHostWindow(text);
    v.HostWindowText = text;
  };
  // Without an id after it, the switch leaves rmNone.
  if (first == "--window-id" || first == "-window-id") {
    if (args.size() >= 2) {
      v.RunMode = rmPreview;
      host(args[1]);
    }
    return v;
  }
  for (const char* prefix : {"--window-id=", "-window-id="}) {
    if (first.rfind(prefix, 0) == 0) {
      v.RunMode = rmPreview;
      // The id is cut from args[0], not from the lowered copy, so HostWindowText keeps its case.
      host(args[0].substr(std::string(prefix).size()));
      return v;
    }
  }

  // Only the first letter after the lead character counts: "/s" and "-S" give S, "/config" gives
  // C, and a lone "s" stays S.
  std::string sw = Upper(args[0]);
  if (sw.size() == 1) {
    // A lone letter is taken as the switch itself ("s" is /s); a lone "/" or "-" is no switch.
    if (!std::isalpha(static_cast<unsigned char>(sw[0]))) return v;
  } else {
    sw.erase(0, 1);
  }
  switch (sw[0]) {
    case 'A':
      // /a and /p without a handle leave rmNone.
      if (args.size() >= 2) {
        v.RunMode = rmChangePassword;
        host(args[1]);
      }
      break;
    case 'C':
      v.RunMode = rmConfigure;
      v.RememberForeground = true;
      break;
    case 'P':
      if (args.size() >= 2) {
        v.RunMode = rmPreview;
        host(args[1]);
      }
      break;
    // Any other letter, or a digit, starts the show.
    default:
      v.RunMode = rmShow;
      v.RememberForeground = true;
      break;
  }
  return v;
}

void ApplyXScreenSaverWindow(StartupValues& values, const char* xscreensaverWindow) {
  // Only a show with no host from the command line takes the environment's window.
  if (values.RunMode != rmShow || values.HostWindow != 0 || !xscreensaverWindow) return;
  values.HostWindow = ParseHostWindow(xscreensaverWindow);
  // XScreenSaver owns the screen and the input; there is no foreground to give back.
  if (values.HostWindow != 0) values.RememberForeground = false;
}

void ApplyDisplay(StartupValues& values, const char* display) {
  if (values.RunMode == rmChangePassword && (!display || !*display)) values.HostWindow = 0;
}

std::string ShowPlatform(Face face, const StartupValues& values, const char* waylandDisplay,
                         const char* qpaPlatform) {
  if (face != Face::Fullscreen || values.HostWindow != 0) return {};
  // Only a Wayland session where no Qt platform was set gets a platform asked for.
  if (!waylandDisplay || !*waylandDisplay || (qpaPlatform && *qpaPlatform)) return {};
  return "wayland;xcb";  // X11 still, where Qt has no Wayland plugin
}

Face ChooseFace(const StartupValues& values, const std::string& saverName) {
  if (values.Info == InfoRequest::Usage) return Face::Usage;
  if (values.Info == InfoRequest::Version) return Face::Version;
  switch (values.RunMode) {
    case rmChangePassword:
      // A password change with no host, or one cleared by ApplyDisplay, does nothing at all.
      return values.HostWindow != 0 ? Face::ChangePassword : Face::None;
    case rmShow:
      return Face::Fullscreen;
    case rmPreview:
      return Face::Preview;
    case rmScreenSaverPanel:
      return Face::ScreenSaverPanel;
    default:
      // Any other mode, rmNone and rmConfigure included, goes by the saver's name.
      return LowerAscii(saverName) == "dorixsaver" ? Face::Builder : Face::DistributeDialog;
  }
}

}  // namespace dorix

namespace dorix {

std::string UsageText(const std::string& program) {
  // Without a switch the program is the builder under its own name, and a built saver's
  // settings dialog under any other: each says what it is.
  const std::string none = LowerAscii(FileBaseName(program)) == "dorixsaver"
                               ? "the builder: compose a show, preview it and build a saver of it"
                               : "this saver's settings dialog";
  return "usage: " + program +
         " [switch]\n"
         "  (none), /c         " +
         none +
         "\n"
         "  /s                 the slide show, full screen (any other switch too)\n"
         "  /p ID              the preview inside the X11 window ID\n"
         "  --window-id ID     the same, as XScreenSaver starts it (also --window-id=ID)\n"
         "  /a ID              change the screen-saver password for window ID\n"
         "  --screen-saver     the Screen Saver panel: choose the desktop's screen saver\n"
         "  --help             this text\n"
         "  --version          the program's version\n"
         "Switches start with / or -, in any case.\n";
}

}  // namespace dorix
