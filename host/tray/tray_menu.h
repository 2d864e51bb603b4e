// The tray icon's menu and what its items do: the way back to hidden windows and the only
// way to end the program.
//
// Thread rule: UI thread only.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "common/result.h"
#include "relay/call_surface_state.h"
#include "relay/host_port.h"
#include "runtime/runtime.h"

namespace orvane::tray {

inline constexpr const char* kTrayId = "orvane-tray";
inline constexpr std::string_view kShowItem = "show";
inline constexpr std::string_view kShowCallItem = "show-call";
inline constexpr std::string_view kQuitItem = "quit";
inline constexpr int kQuitExitStatus = 0;

struct MenuItem {
  std::string_view id;
  std::string_view text;
};

// Plain items, all enabled, in this order, never relabelled.
inline constexpr std::array<MenuItem, 3> kTrayMenu{{
    {kShowItem, "Show Orvane"},
    {kShowCallItem, "Show active call"},
    {kQuitItem, "Quit"},
}};

runtime::TraySettings tray_settings();

// Reacts to a chosen item. Nothing is reported back: a missing window or a failed window
// operation leaves the screen as it was.
class TrayMenu {
 public:
  using Quit = std::function<void(int exit_status)>;

  TrayMenu(relay::CallSurfaceState& state, relay::HostPort& host, Quit quit);

  void on_choice(std::string_view item_id);

 private:
  void show_and_focus(const char* label);

  relay::CallSurfaceState& state_;
  relay::HostPort& host_;
  Quit quit_;
};

// Creates the tray icon with the menu, for the set-up step. `menu` must outlive the runtime.
Result<void> create_tray(runtime::Runtime& runtime, TrayMenu& menu);

}  // namespace orvane::tray
