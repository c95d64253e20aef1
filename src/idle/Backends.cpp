/*
 * Lists the idle sources in the order they are tried and picks the first that opens, or only the
 * one named. Each failed open adds its reason to the result, one line each.
 */
#include "idle/Backends.h"

#include <array>

#include "idle/DummyIdle.h"

namespace dorix::idle {

namespace {

const std::array<IdleBackend, 5> kBackends{{
    {"mutter", "GNOME: Mutter's org.gnome.Mutter.IdleMonitor on the session bus", OpenMutterIdle},
    {"ext-idle-notify", "Wayland: ext-idle-notify-v1", OpenExtIdle},
    {"kde-idle", "Wayland: org_kde_kwin_idle (KWin, sway and other wlroots compositors)", OpenKdeIdle},
    {"x11", "X11: the MIT-SCREEN-SAVER extension", OpenX11Idle},
    {"dummy", "a seat without input devices, for tests", OpenDummyIdle},
}};

constexpr const char* kByNameOnly = "dummy";

}  // namespace

std::span<const IdleBackend> IdleBackends() {
  return kBackends;
}

ChosenSource ChooseIdleSource(const IdleEnvironment& env, IdleSink& sink, const std::string& name) {
  ChosenSource chosen;
  for (const IdleBackend& backend : kBackends) {
    // With no name, only the dummy is skipped. With a name, every backend but that one is skipped,
    // so a named source that fails leaves nothing else opened.
    if (name.empty() ? std::string(backend.name) == kByNameOnly : name != backend.name) continue;
    std::string why;
    chosen.source = backend.open(env, sink, &why);
    if (chosen.source) {
      chosen.backend = &backend;
      chosen.why.clear();
      return chosen;
    }
    chosen.why += std::string(backend.name) + ": " + why + "\n";
  }
  // An unknown name matches no row and so leaves no reasons; this line gives one.
  if (!name.empty() && chosen.why.empty()) chosen.why = "no idle source is called " + name + "\n";
  return chosen;
}

}  // namespace dorix::idle
