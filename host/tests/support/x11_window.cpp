#include "support/x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace orvane::testing {
namespace {

Display* display() {
  return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// 0 while GTK has not realised the window: then the X server has never heard of it.
::Window xid(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  return native != nullptr ? GDK_WINDOW_XID(native) : 0;
}

}  // namespace

bool x11_urgent(GtkWindow* window) {
  const ::Window id = xid(window);
  if (id == 0) return false;
  gdk_display_sync(gdk_display_get_default());
  XWMHints* hints = XGetWMHints(display(), id);
  if (hints == nullptr) return false;
  const bool urgent = (hints->flags & XUrgencyHint) != 0;
  XFree(hints);
  return urgent;
}

bool x11_focused(GtkWindow* window) {
  const ::Window id = xid(window);
  if (id == 0) return false;
  gdk_display_sync(gdk_display_get_default());
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display(), &focus, &revert);
  // GDK may put the focus on a child of the toplevel made for the purpose: walk up to the root.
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

long x11_centre_colour(GtkWindow* window) {
  const ::Window id = xid(window);
  if (id == 0) return -1;
  gdk_display_sync(gdk_display_get_default());
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display(), id, &attributes) == 0 || attributes.map_state != IsViewable)
    return -1;
  XImage* image =
      XGetImage(display(), id, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // A 24-bit TrueColor visual, as Xvfb's and every desktop's: the pixel is 0xRRGGBB already.
  return static_cast<long>(pixel & 0xffffffUL);
}

}  // namespace orvane::testing
