/*
 * Serves the org.freedesktop.ScreenSaver interface on a session bus and passes each call on to the
 * Watcher. The constructor registers one vtable at both object paths with this object as userdata.
 * It then asks for the well-known name and keeps a NameWatch on it, so serving_ follows whether
 * our own unique name owns it, and the name is asked for again when it falls free. Each caller
 * that gets a cookie gets a NameWatch of its own in callers_. When that caller's name loses its
 * owner, the Watcher drops the caller's inhibitions and the watch is erased.
 */
#include "idle/ScreenSaverService.h"

#include <systemd/sd-bus.h>

#include "idle/Bus.h"
#include "idle/Watcher.h"

namespace dorix::idle {

namespace {

const char kName[] = "org.freedesktop.ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";
// Applications call either path; KDE's and GNOME's services answer on both.
const char* const kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

}  // namespace

ScreenSaverService::ScreenSaverService(sd_bus* bus, Watcher& watcher)
    : bus_(sd_bus_ref(bus)), watcher_(watcher) {
  // Static because sd-bus keeps pointing at the vtable for as long as the objects stay registered.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD_WITH_NAMES(
          "Inhibit", "ss", SD_BUS_PARAM(application_name) SD_BUS_PARAM(reason_for_inhibit), "u",
          SD_BUS_PARAM(cookie), &ScreenSaverService::Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD_WITH_NAMES("UnInhibit", "u", SD_BUS_PARAM(cookie), "", , &ScreenSaverService::UnInhibit,
                               SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("GetActive", "", "b", &ScreenSaverService::GetActive, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("SimulateUserActivity", "", "", &ScreenSaverService::SimulateUserActivity,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL_WITH_NAMES("ActiveChanged", "b", SD_BUS_PARAM(new_value), 0),
      SD_BUS_VTABLE_END};
  // One registration per entry of kPaths, each slot kept in objects_ for the destructor.
  for (int i = 0; i < 2; ++i)
    sd_bus_add_object_vtable(bus_, &objects_[i], kPaths[i], kInterface, vtable, this);
  name_ = std::make_unique<NameWatch>(bus_, kName, [this](const std::string& owner) {
    const char* self = nullptr;
    sd_bus_get_unique_name(bus_, &self);
    // serving_ is true only when the reported owner is this connection's own unique name, so
    // losing the name to a replacing service clears it; an empty owner means the name fell free
    // and is asked for again.
    serving_ = self && owner == self;
    if (owner.empty()) TakeName();
  });
  TakeName();
}

// The caller watches go first, and the name watch goes before the name is released, so neither a
// caller leaving nor the release itself can reach a callback of a service being torn down.
ScreenSaverService::~ScreenSaverService() {
  callers_.clear();
  name_.reset();
  if (serving_) sd_bus_release_name(bus_, kName);
  for (sd_bus_slot* slot : objects_) sd_bus_slot_unref(slot);
  sd_bus_unref(bus_);
}

void ScreenSaverService::TakeName() {
  // Returns early while serving, so the watch's callback and the constructor do not request the
  // name twice.
  if (serving_) return;
  // Without queueing: a name someone else holds is theirs.
  serving_ = sd_bus_request_name(bus_, kName, SD_BUS_NAME_ALLOW_REPLACEMENT) >= 0;
}

// Sent at both paths because applications listen on either; nothing is sent while another service
// owns the name.
void ScreenSaverService::ActiveChanged(bool running) {
  if (!serving_) return;
  for (const char* path : kPaths)
    sd_bus_emit_signal(bus_, path, kInterface, "ActiveChanged", "b", static_cast<int>(running));
}

void ScreenSaverService::WatchCaller(const std::string& caller) {
  // One watch per unique name, however many cookies that caller holds.
  if (callers_.count(caller) != 0) return;
  callers_[caller] = std::make_unique<NameWatch>(bus_, caller, [this, caller](const std::string& owner) {
    if (!owner.empty()) return;
    ScreenSaverService* self = this;
    const std::string gone =
        caller;  // NOLINT(performance-unnecessary-copy-initialization): outlives the closure
    self->watcher_.CallerGone(gone);
    // Ends this very watch: nothing of the closure is touched after it.
    self->callers_.erase(gone);
  });
  // It may have left before the watch was in place.
  if (!NameHasOwner(bus_, caller.c_str())) {
    // The caller left between its call and the watch: its inhibitions end now, as the watch would
    // not report a departure that already happened.
    watcher_.CallerGone(caller);
    callers_.erase(caller);
  }
}

void ScreenSaverService::ForgetCallerIfDone(const std::string& caller) {
  // The watch stays while the caller still holds any cookie, so its later departure still ends
  // those.
  if (!watcher_.Holds().HasOwner(caller)) callers_.erase(caller);
}

int ScreenSaverService::Inhibit(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<ScreenSaverService*>(userdata);
  const char* application = nullptr;
  const char* reason = nullptr;
  const int r = sd_bus_message_read(m, "ss", &application, &reason);
  if (r < 0) return r;
  // A message without a sender gives an empty caller name.
  const std::string caller = sd_bus_message_get_sender(m) ? sd_bus_message_get_sender(m) : "";
  const uint32_t cookie = self->watcher_.Inhibit(caller, application, reason);
  // Watcher::Inhibit returns 0 when it refuses the caller, and the error names
  // Inhibitions::kMaxPerCaller.
  if (cookie == 0)
    return sd_bus_error_setf(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "This caller holds %zu inhibitions already",
                             Inhibitions::kMaxPerCaller);
  // The reply goes out before the caller is watched; its result is what the handler returns to
  // sd-bus.
  const int replied = sd_bus_reply_method_return(m, "u", cookie);
  self->WatchCaller(caller);
  return replied;
}

int ScreenSaverService::UnInhibit(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<ScreenSaverService*>(userdata);
  uint32_t cookie = 0;
  const int r = sd_bus_message_read(m, "u", &cookie);
  if (r < 0) return r;
  const std::string caller = sd_bus_message_get_sender(m) ? sd_bus_message_get_sender(m) : "";
  // Any refusal by the Watcher becomes an invalid-arguments error that echoes the cookie.
  if (!self->watcher_.UnInhibit(cookie, caller))
    return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "No inhibition %u of this caller", cookie);
  self->ForgetCallerIfDone(caller);
  return sd_bus_reply_method_return(m, "");
}

int ScreenSaverService::GetActive(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // sd-bus reads a "b" argument as an int, hence the cast from bool.
  return sd_bus_reply_method_return(
      m, "b", static_cast<int>(static_cast<ScreenSaverService*>(userdata)->watcher_.SaverRunning()));
}

int ScreenSaverService::SimulateUserActivity(sd_bus_message* m, void* userdata, sd_bus_error*) {
  static_cast<ScreenSaverService*>(userdata)->watcher_.SimulateActivity();
  return sd_bus_reply_method_return(m, "");
}

}  // namespace dorix::idle
