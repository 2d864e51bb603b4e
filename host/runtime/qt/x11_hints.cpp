/*
 * Reads and writes window properties and selections through Xlib on the connection Qt already
 * holds. When Qt does not run on X11 there is no such connection, and the setters do nothing while
 * the tray query answers false. Only the reachability check opens a connection of its own, so it
 * needs no application object. Setters end with a flush, because Xlib buffers requests.
 */
#include "runtime/qt/x11_hints.h"

// Qt's headers first: Xlib's macros (Bool, Status, ...) would break them.
#include <QGuiApplication>
#include <memory>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvane::runtime::qt {
namespace {

// Qt's own connection: what is written here is ordered with what Qt writes.
Display* qt_display() {
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->display() : nullptr;
}

}  // namespace

bool x11_display_reachable() {
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), &XCloseDisplay);
  return display != nullptr;
}

void set_urgency_hint(unsigned long window, bool urgent) {
  Display* display = qt_display();
  if (display == nullptr || window == 0) return;
  // XSetWMHints replaces the whole property, so the present hints are read first and only the
  // urgency bit changes. A window without hints starts from zeroed ones.
  const std::unique_ptr<XWMHints, int (*)(void*)> current(XGetWMHints(display, window), &XFree);
  XWMHints hints{};
  if (current) hints = *current;
  if (urgent)
    hints.flags |= XUrgencyHint;
  else
    hints.flags &= ~XUrgencyHint;
  XSetWMHints(display, window, &hints);
  XFlush(display);
}

void set_skip_taskbar(unsigned long window) {
  Display* display = qt_display();
  if (display == nullptr || window == 0) return;
  Atom skip = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
  // Appending keeps the states already listed in the property.
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeAppend, reinterpret_cast<unsigned char*>(&skip), 1);
  XFlush(display);
}

bool x11_tray_manager_present() {
  Display* display = qt_display();
  if (display == nullptr) return false;
  // The selection is named per screen: screen 0 gives _NET_SYSTEM_TRAY_S0.
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}

}  // namespace orvane::runtime::qt
