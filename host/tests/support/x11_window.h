// What the X server itself says about a window, for window tests: GTK's own flags report what
// was asked, not what reached the window system.
#pragma once

#include <gtk/gtk.h>

namespace orvane::testing {

// Whether the window's WM_HINTS property carries the urgency bit.
bool x11_urgent(GtkWindow* window);
// Whether the X input focus is on the window (or inside it).
bool x11_focused(GtkWindow* window);
// The colour the X server shows at the centre of the window, as 0xRRGGBB; -1 when it has none.
long x11_centre_colour(GtkWindow* window);

}  // namespace orvane::testing
