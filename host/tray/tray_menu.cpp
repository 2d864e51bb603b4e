#include "tray/tray_menu.h"

#include <string>
#include <utility>

#include "relay/relay.h"

namespace orvane::tray {

runtime::TraySettings tray_settings() {
  runtime::TraySettings settings;
  settings.id = kTrayId;
  for (const MenuItem& item : kTrayMenu)
    settings.menu.push_back({std::string(item.id), std::string(item.text)});
  return settings;
}

TrayMenu::TrayMenu(relay::CallSurfaceState& state, relay::HostPort& host, Quit quit)
    : state_(state), host_(host), quit_(std::move(quit)) {}

void TrayMenu::show_and_focus(const char* label) {
  if (!host_.has_window(label)) return;
  // Focus is still worth trying when showing failed; neither failure is reported.
  (void)host_.show(label);
  (void)host_.set_focus(label);
}

void TrayMenu::on_choice(std::string_view item_id) {
  if (item_id == kShowItem) {
    show_and_focus(relay::kMainWindow);
  } else if (item_id == kShowCallItem) {
    // Only brings back a window that a call made; with no call (or a broken state) nothing.
    if (state_.holds_snapshot()) show_and_focus(relay::kCallControlWindow);
  } else if (item_id == kQuitItem) {
    quit_(kQuitExitStatus);
  }
}

Result<void> create_tray(runtime::Runtime& runtime, TrayMenu& menu) {
  return runtime.create_tray(
      tray_settings(),
      [&menu](runtime::AppHandle&, std::string_view item_id) { menu.on_choice(item_id); });
}

}  // namespace orvane::tray
