// The Wayland idle protocols: ext-idle-notify-v1 (the standard one) and
// org_kde_kwin_idle (KWin's, which sway and other wlroots compositors offer too). Both
// send an event when the seat has been idle for the asked time and one at the next
// input; the compositor counts from the notification's creation and honours the
// idle inhibitors of Wayland clients itself.
#include <sys/epoll.h>
#include <systemd/sd-event.h>
#include <wayland-client.h>

#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "idle/Backends.h"

namespace dorix::idle {

namespace {

// Chosen once in Open. It decides which global Bind insists on and which kind of notification Arm
// creates.
enum class Protocol { Ext, Kde };

// Owns one wl_display connection. Bind finds the seat and the chosen notifier, Watch hooks the
// socket into the sd-event loop, and every Arm replaces the single live notification whose idled
// and resumed events go straight to the sink.
class WaylandIdle : public IdleSource {
 public:
  WaylandIdle(wl_display* display, Protocol protocol, IdleSink& sink)
      : display_(display), protocol_(protocol), sink_(sink) {}

  // Notifications are destroyed before the notifier, and every proxy before the disconnect that
  // frees them all. io_ is still null when Watch never ran, and sd_event_source_unref takes null.
  ~WaylandIdle() override {
    Release();
    if (ext_) ext_idle_notifier_v1_destroy(ext_);
    if (kde_) org_kde_kwin_idle_destroy(kde_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    sd_event_source_unref(io_);
    wl_display_disconnect(display_);
  }

  // Binds the seat and the protocol's global; why says what was missing.
  bool Bind(std::string* why) {
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener listener{&WaylandIdle::Global, &WaylandIdle::GlobalRemove};
    wl_registry_add_listener(registry_, &listener, this);
    // One roundtrip lets the registry announce every global, so Global has seen them all before
    // the checks below.
    if (wl_display_roundtrip(display_) < 0) {
      *why = "the compositor did not answer";
      return false;
    }
    if (!seat_) {
      *why = "the compositor offers no seat";
      return false;
    }
    // Only the chosen protocol's global counts; the other one is never bound even when offered.
    if (protocol_ == Protocol::Ext ? ext_ == nullptr : kde_ == nullptr) {
      *why = std::string("the compositor does not offer ") + (protocol_ == Protocol::Ext
                                                                  ? ext_idle_notifier_v1_interface.name
                                                                  : org_kde_kwin_idle_interface.name);
      return false;
    }
    return true;
  }

  bool Watch(sd_event* loop) {
    if (sd_event_add_io(loop, &io_, wl_display_get_fd(display_), EPOLLIN, &WaylandIdle::Readable, this) < 0)
      return false;
    // Requests made while handling other sources leave before the loop sleeps.
    return sd_event_source_set_prepare(io_, &WaylandIdle::Prepare) >= 0;
  }

  // A fresh notification is made on each call, and the compositor counts from its creation, so
  // arming again also restarts the idle time.
  void Arm(uint32_t ms) override {
    Release();
    if (protocol_ == Protocol::Ext) {
      static const ext_idle_notification_v1_listener listener{&WaylandIdle::Idled, &WaylandIdle::Resumed};
      extNote_ = ext_idle_notifier_v1_get_idle_notification(ext_, ms, seat_);
      ext_idle_notification_v1_add_listener(extNote_, &listener, this);
    } else {
      static const org_kde_kwin_idle_timeout_listener listener{&WaylandIdle::KdeIdle,
                                                               &WaylandIdle::KdeResumed};
      kdeNote_ = org_kde_kwin_idle_get_idle_timeout(kde_, seat_, ms);
      org_kde_kwin_idle_timeout_add_listener(kdeNote_, &listener, this);
    }
    // Flushed at once rather than waiting for Prepare, so the request reaches the compositor even
    // if the loop does not sleep soon.
    wl_display_flush(display_);
  }

  void Disarm() override {
    Release();
    wl_display_flush(display_);
  }

  void SimulateActivity() override {
    // ext-idle-notify has no such request; arming again, as the watcher does, is
    // what it offers.
    if (kdeNote_) org_kde_kwin_idle_timeout_simulate_user_activity(kdeNote_);
    wl_display_flush(display_);
  }

 private:
  // Both pointers are cleared, so repeated calls from Arm, Disarm and the destructor never destroy
  // a notification twice.
  void Release() {
    if (extNote_) ext_idle_notification_v1_destroy(extNote_);
    if (kdeNote_) org_kde_kwin_idle_timeout_release(kdeNote_);
    extNote_ = nullptr;
    kdeNote_ = nullptr;
  }

  // The guard makes the sink hear of the loss only once. Disabling io_ keeps a hung-up socket from
  // firing again.
  void Gone() {
    if (gone_) return;
    gone_ = true;
    sd_event_source_set_enabled(io_, SD_EVENT_OFF);
    sink_.OnSessionGone();
  }

  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* self = static_cast<WaylandIdle*>(data);
    // The first seat announced is the one used; any later seat is ignored.
    if (!self->seat_ && std::strcmp(interface, wl_seat_interface.name) == 0) {
      self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (self->protocol_ == Protocol::Ext && !self->ext_ &&
               std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
      self->ext_ = static_cast<ext_idle_notifier_v1*>(
          wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (self->protocol_ == Protocol::Kde && !self->kde_ &&
               std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
      self->kde_ =
          static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
  }
  // Removed globals are not tracked.
  static void GlobalRemove(void*, wl_registry*, uint32_t) {}

  static void Idled(void* data, ext_idle_notification_v1*) {
    static_cast<WaylandIdle*>(data)->sink_.OnIdle();
  }
  static void Resumed(void* data, ext_idle_notification_v1*) {
    static_cast<WaylandIdle*>(data)->sink_.OnActive();
  }
  static void KdeIdle(void* data, org_kde_kwin_idle_timeout*) {
    static_cast<WaylandIdle*>(data)->sink_.OnIdle();
  }
  static void KdeResumed(void* data, org_kde_kwin_idle_timeout*) {
    static_cast<WaylandIdle*>(data)->sink_.OnActive();
  }

  // Runs before each sleep of the loop. It dispatches events already read, for example during a
  // roundtrip, and sends queued requests. EAGAIN only means the socket is full for now, not that
  // the connection is lost.
  static int Prepare(sd_event_source*, void* userdata) {
    auto* self = static_cast<WaylandIdle*>(userdata);
    if (self->gone_) return 0;
    if (wl_display_dispatch_pending(self->display_) < 0 ||
        (wl_display_flush(self->display_) < 0 && errno != EAGAIN))
      self->Gone();
    return 0;
  }

  static int Readable(sd_event_source*, int, uint32_t events, void* userdata) {
    auto* self = static_cast<WaylandIdle*>(userdata);
    // wl_display_dispatch reads the socket and runs the listeners; a hangup, an error or a failed
    // read ends the session.
    if ((events & (EPOLLHUP | EPOLLERR)) != 0 || wl_display_dispatch(self->display_) < 0) self->Gone();
    return 0;
  }

  wl_display* display_;
  Protocol protocol_;
  IdleSink& sink_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* ext_ = nullptr;
  org_kde_kwin_idle* kde_ = nullptr;
  ext_idle_notification_v1* extNote_ = nullptr;
  org_kde_kwin_idle_timeout* kdeNote_ = nullptr;
  sd_event_source* io_ = nullptr;
  bool gone_ = false;
};

// Each failure returns null with why set. Once make_unique has run, the WaylandIdle owns the
// display, so a failed Bind or Watch disconnects it through the destructor.
std::unique_ptr<IdleSource> Open(const IdleEnvironment& env, IdleSink& sink, std::string* why,
                                 Protocol protocol) {
  if (env.waylandDisplay.empty()) {
    *why = "no Wayland display (WAYLAND_DISPLAY is unset)";
    return nullptr;
  }
  wl_display* display = wl_display_connect(env.waylandDisplay.c_str());
  if (!display) {
    *why = "cannot reach the Wayland display " + env.waylandDisplay;
    return nullptr;
  }
  auto source = std::make_unique<WaylandIdle>(display, protocol, sink);
  if (!source->Bind(why)) return nullptr;
  if (!source->Watch(env.loop)) {
    *why = "cannot watch the Wayland connection";
    return nullptr;
  }
  return source;
}

}  // namespace

std::unique_ptr<IdleSource> OpenExtIdle(const IdleEnvironment& env, IdleSink& sink, std::string* why) {
  return Open(env, sink, why, Protocol::Ext);
}

std::unique_ptr<IdleSource> OpenKdeIdle(const IdleEnvironment& env, IdleSink& sink, std::string* why) {
  return Open(env, sink, why, Protocol::Kde);
}

}  // namespace dorix::idle
