// The few X11 window properties Qt does not keep the way the host needs them.
#pragma once

namespace orvane::runtime::qt {

// Whether an X display can be opened (DISPLAY names one that answers).
bool x11_display_reachable();
// Sets or clears the urgency bit in the window's WM_HINTS. Qt clears it itself whenever the
// window is activated, but an alert must stay until the user has moved on from the window.
void set_urgency_hint(unsigned long window, bool urgent);
// Keeps the window out of the taskbar (_NET_WM_STATE_SKIP_TASKBAR), before it is mapped.
void set_skip_taskbar(unsigned long window);
// Whether an XEmbed tray (the owner of _NET_SYSTEM_TRAY_S<screen>) runs on Qt's display.
bool x11_tray_manager_present();

}  // namespace orvane::runtime::qt
