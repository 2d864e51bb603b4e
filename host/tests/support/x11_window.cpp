#include "support/x11_window.h"

// Qt's headers first: Xlib's macros (Bool, Status, ...) would break them.
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvane::testing {
namespace {

// A connection of the test's own, as any other client of the X server would look.
Display* display() {
  static Display* const connection = XOpenDisplay(nullptr);
  return connection;
}

// 0 while Qt has not created the native window: then the X server has never heard of it.
::Window xid(QWidget* window) {
  if (window == nullptr || !window->testAttribute(Qt::WA_WState_Created)) return 0;
  return static_cast<::Window>(window->winId());
}

}  // namespace

bool x11_urgent(QWidget* window) {
  const ::Window id = xid(window);
  if (id == 0 || display() == nullptr) return false;
  XSync(display(), False);
  XWMHints* hints = XGetWMHints(display(), id);
  if (hints == nullptr) return false;
  const bool urgent = (hints->flags & XUrgencyHint) != 0;
  XFree(hints);
  return urgent;
}

std::string x11_title(QWidget* window) {
  const ::Window id = xid(window);
  if (id == 0 || display() == nullptr) return "";
  XSync(display(), False);
  const Atom name = XInternAtom(display(), "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display(), "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display(), id, name, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) != Success ||
      data == nullptr)
    return "";
  std::string title(reinterpret_cast<const char*>(data), count);
  XFree(data);
  return title;
}

bool x11_focused(QWidget* window) {
  const ::Window id = xid(window);
  if (id == 0 || display() == nullptr) return false;
  XSync(display(), False);
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display(), &focus, &revert);
  // The focus may sit on a child of the toplevel: walk up to the root.
  while (focus != 0 && focus != PointerRoot) {
    if (focus == id) return true;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display(), focus, &root, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}

bool x11_viewable(QWidget* window) {
  const ::Window id = xid(window);
  if (id == 0 || display() == nullptr) return false;
  XSync(display(), False);
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display(), id, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

long x11_centre_colour(QWidget* window) {
  const ::Window id = xid(window);
  if (id == 0 || display() == nullptr) return -1;
  XSync(display(), False);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display(), id, &attributes) == 0 || attributes.map_state != IsViewable)
    return -1;
  XImage* image = XGetImage(display(), id, attributes.width / 2, attributes.height / 2, 1, 1,
                            AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // A 24-bit TrueColor visual, as Xvfb's and every desktop's: the pixel is 0xRRGGBB already.
  return static_cast<long>(pixel & 0xffffffUL);
}

}  // namespace orvane::testing
