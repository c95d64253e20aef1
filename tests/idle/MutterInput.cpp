// Input for tests under a headless Mutter: a remote-desktop session of
// org.gnome.Mutter.RemoteDesktop on the session bus, held on one connection for the
// tool's life (the session ends with it). Prints "ready" once the session runs, then
// takes one command a line from standard input:
//   key KEYSYM     press and release the key (an X keysym, decimal or 0x-hex)
//   move DX DY     move the pointer by DX, DY pixels
//   click          press and release the left button
// and answers each with "ok" or "error <message>".
#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

const char kService[] = "org.gnome.Mutter.RemoteDesktop";
const char kSessionInterface[] = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr int kLeftButton = 0x110;  // BTN_LEFT

sd_bus* bus = nullptr;
std::string session;

template <typename... Args>
bool Call(const char* method, const char* types, Args... args) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int r = sd_bus_call_method(bus, kService, session.c_str(), kSessionInterface, method, &error, nullptr,
                                   types, args...);
  if (r < 0) std::printf("error %s: %s\n", method, error.message ? error.message : std::strerror(-r));
  sd_bus_error_free(&error);
  return r >= 0;
}

}  // namespace

int main() {
  if (sd_bus_open_user(&bus) < 0) {
    std::puts("error no session bus");
    return 1;
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  if (sd_bus_call_method(bus, kService, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                         "CreateSession", &error, &reply, "") < 0) {
    std::printf("error CreateSession: %s\n", error.message ? error.message : "");
    return 1;
  }
  const char* path = nullptr;
  sd_bus_message_read(reply, "o", &path);
  session = path;
  sd_bus_message_unref(reply);
  if (!Call("Start", "")) return 1;
  std::puts("ready");
  std::fflush(stdout);

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    bool ok = false;
    if (command == "key") {
      std::string sym;
      words >> sym;
      const auto keysym = static_cast<uint32_t>(std::strtoul(sym.c_str(), nullptr, 0));
      ok = Call("NotifyKeyboardKeysym", "ub", keysym, 1) && Call("NotifyKeyboardKeysym", "ub", keysym, 0);
    } else if (command == "move") {
      double dx = 0, dy = 0;
      words >> dx >> dy;
      ok = Call("NotifyPointerMotionRelative", "dd", dx, dy);
    } else if (command == "click") {
      ok = Call("NotifyPointerButton", "ib", kLeftButton, 1) &&
           Call("NotifyPointerButton", "ib", kLeftButton, 0);
    } else {
      std::printf("error unknown command %s\n", command.c_str());
    }
    if (ok) std::puts("ok");
    std::fflush(stdout);
  }
  Call("Stop", "");
  sd_bus_flush_close_unref(bus);
  return 0;
}
