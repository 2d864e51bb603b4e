#include "tray_menu.hpp"

#include <utility>

#include "relay/relay.hpp"

namespace orvane::tray {

TrayMenuHandler::TrayMenuHandler(relay::CallSurfaceState& state, relay::HostPort& host, Quit quit)
    : state_(state), host_(host), quit_(std::move(quit)) {}

void TrayMenuHandler::show_and_focus(const char* label) {
  if (!host_.has_window(label)) return;
  // Focus is still worth trying when showing failed; neither failure is reported.
  (void)host_.show(label);
  (void)host_.set_focus(label);
}

void TrayMenuHandler::on_choice(std::string_view item_id) {
  if (item_id == kShowItem) {
    show_and_focus(relay::kMainWindow);
  } else if (item_id == kShowCallItem) {
    // Only brings back a window that a call made; with no call it does nothing.
    if (state_.holds_snapshot()) show_and_focus(relay::kCallControlWindow);
  } else if (item_id == kQuitItem) {
    quit_(kQuitExitStatus);
  }
}

}  // namespace orvane::tray
