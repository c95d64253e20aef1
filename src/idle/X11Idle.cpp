// The X server's MIT-SCREEN-SAVER extension as an idle source. The extension tells how
// long the user has been idle, but sends no event for it short of running the server's
// own screen saver, which is the user's to set. So the source wakes only when the idle
// time could have run out, asks, and either reports or sleeps again until the new
// deadline; after OnIdle it asks once a second whether the user is back.
#include <sys/epoll.h>
#include <systemd/sd-event.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include "idle/Backends.h"
#include "idle/Timers.h"

namespace dorix::idle {

namespace {

constexpr uint64_t kBackPollMs = 1000;

class X11Idle : public IdleSource {
 public:
  X11Idle(xcb_connection_t* connection, xcb_window_t root, Timers& timers, IdleSink& sink)
      : connection_(connection), root_(root), timers_(timers), sink_(sink), timer_(timers) {}

  ~X11Idle() override {
    timer_.Stop();
    sd_event_source_unref(io_);
    xcb_disconnect(connection_);
  }

  bool Watch(sd_event* loop) {
    return sd_event_add_io(loop, &io_, xcb_get_file_descriptor(connection_), EPOLLIN, &X11Idle::Readable,
                           this) >= 0;
  }

  void Arm(uint32_t ms) override {
    ++generation_;
    ms_ = ms;
    armedAt_ = timers_.NowMs();
    Check();
  }

  void Disarm() override {
    ++generation_;
    timer_.Stop();
  }

  void SimulateActivity() override {
    xcb_force_screen_saver(connection_, XCB_SCREEN_SAVER_RESET);
    xcb_flush(connection_);
  }

 private:
  // The time of the user's last input on our clock; false when the display is gone.
  bool LastInput(uint64_t* at) {
    xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
        connection_, xcb_screensaver_query_info(connection_, root_), nullptr);
    if (!info) {
      Gone();
      return false;
    }
    const uint64_t now = timers_.NowMs();
    const uint64_t idle = info->ms_since_user_input;
    free(info);
    *at = idle > now ? 0 : now - idle;
    return true;
  }

  void Check() {
    uint64_t lastInput = 0;
    if (!LastInput(&lastInput)) return;
    const uint64_t now = timers_.NowMs();
    const uint64_t due = std::max(lastInput, armedAt_) + ms_;
    if (due > now) {
      timer_.Start(due - now, [this] { Check(); });
      return;
    }
    idleAt_ = now;
    const uint64_t generation = generation_;
    sink_.OnIdle();
    if (generation == generation_) timer_.Start(kBackPollMs, [this] { PollBack(); });
  }

  void PollBack() {
    uint64_t lastInput = 0;
    if (!LastInput(&lastInput)) return;
    if (lastInput <= idleAt_) {
      timer_.Start(kBackPollMs, [this] { PollBack(); });
      return;
    }
    const uint64_t generation = generation_;
    sink_.OnActive();
    if (generation == generation_) Check();
  }

  void Gone() {
    if (gone_) return;
    gone_ = true;
    timer_.Stop();
    sink_.OnSessionGone();
  }

  static int Readable(sd_event_source*, int, uint32_t, void* userdata) {
    auto* self = static_cast<X11Idle*>(userdata);
    while (xcb_generic_event_t* event = xcb_poll_for_event(self->connection_)) free(event);
    if (xcb_connection_has_error(self->connection_)) {
      sd_event_source_set_enabled(self->io_, SD_EVENT_OFF);
      self->Gone();
    }
    return 0;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  Timers& timers_;
  IdleSink& sink_;
  Timer timer_;
  sd_event_source* io_ = nullptr;
  uint32_t ms_ = 0;
  uint64_t armedAt_ = 0;
  uint64_t idleAt_ = 0;
  uint64_t generation_ = 0;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> OpenX11Idle(const IdleEnvironment& env, IdleSink& sink, std::string* why) {
  if (env.x11Display.empty()) {
    *why = "no X11 display (DISPLAY is unset)";
    return nullptr;
  }
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(env.x11Display.c_str(), &screenNumber);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    *why = "cannot reach the X11 display " + env.x11Display;
    return nullptr;
  }
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_screensaver_id);
  if (!ext || !ext->present) {
    xcb_disconnect(c);
    *why = "the X server has no MIT-SCREEN-SAVER extension";
    return nullptr;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) {
    xcb_disconnect(c);
    *why = "the X11 display has no such screen";
    return nullptr;
  }
  auto source = std::make_unique<X11Idle>(c, it.data->root, *env.timers, sink);
  if (!source->Watch(env.loop)) {
    *why = "cannot watch the X11 connection";
    return nullptr;
  }
  return source;
}

}  // namespace dorix::idle
