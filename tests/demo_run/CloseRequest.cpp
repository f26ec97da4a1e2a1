/*
 * Walks the X server's window tree depth first from the root for a title, then sends the first
 * match a close message, all over one connection opened and closed within the call.
 */
#include "CloseRequest.h"

#include <X11/Xlib.h>

#include <cstring>

namespace vorn_test {
namespace {

// The window of that title at or below `w`, or 0.
Window Find(Display* x, Window w, const char* title) {
  char* name = nullptr;
  if (XFetchName(x, w, &name) && name) {
    const bool found = std::strcmp(name, title) == 0;
    // Xlib allocated the name, so it is freed before either way out.
    XFree(name);
    if (found) return w;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(x, w, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = Find(x, children[i], title);
    // The child list is Xlib's allocation too, and is freed even when a match ended the loop
    // early.
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

bool RequestWindowClose(const char* title) {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  const Window w = Find(x, DefaultRootWindow(x), title);
  bool sent = false;
  if (w) {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window; true means
    // sent, not that the window has closed.
    sent = XSendEvent(x, w, False, NoEventMask, &e) != 0;
    XSync(x, False);
  }
  XCloseDisplay(x);
  return sent;
}

}  // namespace vorn_test
