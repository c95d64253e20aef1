#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Desktop.h"

namespace dorix::platform {

namespace {

// One connection of our own: the foreground is read before the toolkit starts.
xcb_connection_t* connection = nullptr;
xcb_window_t root = 0;

xcb_atom_t Atom(const char* name) {
  auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

WindowId ActiveWindow() {
  const xcb_atom_t active = Atom("_NET_ACTIVE_WINDOW");
  if (active == XCB_ATOM_NONE) return 0;
  auto cookie = xcb_get_property(connection, 0, root, active, XCB_ATOM_WINDOW, 0, 1);
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
  std::free(error);
  if (!reply) return 0;
  WindowId id = 0;
  if (xcb_get_property_value_length(reply) >= 4)
    id = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
  std::free(reply);
  return id;
}

void Activate(WindowId id) {
  if (id == 0) return;
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = static_cast<xcb_window_t>(id);
  ev.type = Atom("_NET_ACTIVE_WINDOW");
  ev.data.data32[0] = 2;  // a pager-like request: we act for the user
  ev.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(connection);
}

bool Size(WindowId id, int* width, int* height) {
  auto cookie = xcb_get_geometry(connection, static_cast<xcb_drawable_t>(id));
  xcb_generic_error_t* error = nullptr;  // a window that is gone answers with an error
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, cookie, &error);
  std::free(error);
  if (!reply) return false;
  *width = reply->width;
  *height = reply->height;
  std::free(reply);
  return true;
}

void ResetScreenSaver() {
  xcb_force_screen_saver(connection, XCB_SCREEN_SAVER_RESET);
  xcb_flush(connection);
}

void KeepOffTaskbar(WindowId id) {
  if (id == 0) return;
  const xcb_atom_t state = Atom("_NET_WM_STATE");
  const xcb_atom_t skip[] = {Atom("_NET_WM_STATE_SKIP_TASKBAR"), Atom("_NET_WM_STATE_SKIP_PAGER")};
  const auto window = static_cast<xcb_window_t>(id);
  // On a window not mapped yet the property itself is the request; the toolkit adds
  // its own states to it when it maps the window.
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 2, skip);
  // On a mapped one the window manager wants a message.
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = state;
  ev.data.data32[0] = 1;  // add
  ev.data.data32[1] = skip[0];
  ev.data.data32[2] = skip[1];
  ev.data.data32[3] = 2;  // from a pager-like source: we act for the user
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  // A round trip, so the property is in place before the toolkit's own connection
  // reads it to map the window.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

const DesktopBackend kX11{"x11", ActiveWindow, Activate, Size, ResetScreenSaver, KeepOffTaskbar};

}  // namespace

const DesktopBackend* X11Desktop() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
      xcb_disconnect(c);
      return;
    }
    connection = c;
    root = it.data->root;
  });
  return connection ? &kX11 : nullptr;
}

}  // namespace dorix::platform
