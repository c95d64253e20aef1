/*
 * Opens a short-lived connection of its own, looks the _SCREENSAVER_VERSION atom up without
 * creating it, and asks the chosen screen's root for its direct children. The daemon counts as
 * running if any child carries the property. The connection is closed before returning, whatever
 * the answer.
 */
#include "idle/XScreenSaverDaemon.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace dorix::idle {

bool XScreenSaverDaemonRuns(const std::string& x11Display) {
  if (x11Display.empty()) return false;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(x11Display.c_str(), &screenNumber);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  bool runs = false;
  const char name[] = "_SCREENSAVER_VERSION";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // When screenNumber points past the last screen, rem ends at 0 and the answer is false.
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  // A display where the atom was never made has never seen the daemon.
  if (atom && atom->atom != XCB_ATOM_NONE && it.rem > 0) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, it.data->root), nullptr);
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      const int count = xcb_query_tree_children_length(tree);
      // All the questions first, then the answers: one round trip for all windows.
      std::vector<xcb_get_property_cookie_t> cookies;
      cookies.reserve(count);
      for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_property(c, 0, children[i], atom->atom, XCB_ATOM_STRING, 0, 0));
      for (const xcb_get_property_cookie_t& cookie : cookies) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
        if (reply && reply->type != XCB_ATOM_NONE) runs = true;
        free(reply);
      }
      free(tree);
    }
  }
  free(atom);
  xcb_disconnect(c);
  return runs;
}

}  // namespace dorix::idle
