// What the X server itself says about a window, for window tests: Qt's own flags report what
// was asked, not what reached the window system.
#pragma once

#include <string>

class QWidget;

namespace orvane::testing {

// Whether the window's WM_HINTS property carries the urgency bit.
bool x11_urgent(QWidget* window);
// Whether the X input focus is on the window (or inside it).
bool x11_focused(QWidget* window);
// The window's title as the X server holds it (_NET_WM_NAME, UTF-8); empty when it has none.
std::string x11_title(QWidget* window);
// Whether the X server shows the window (mapped, with every ancestor mapped).
bool x11_viewable(QWidget* window);
// The colour the X server shows at the centre of the window, as 0xRRGGBB; -1 when it has none.
long x11_centre_colour(QWidget* window);

}  // namespace orvane::testing
