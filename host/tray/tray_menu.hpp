#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "relay/call_surface_state.hpp"
#include "relay/host_port.hpp"

namespace orvane::tray {

inline constexpr const char* kTrayId = "orvane-tray";

struct MenuItem {
  std::string_view id;
  std::string_view text;
};

inline constexpr std::string_view kShowItem = "show";
inline constexpr std::string_view kShowCallItem = "show-call";
inline constexpr std::string_view kQuitItem = "quit";

// Plain items, all enabled, in this order, never relabelled.
inline constexpr std::array<MenuItem, 3> kTrayMenu{{
    {kShowItem, "Show Orvane"},
    {kShowCallItem, "Show active call"},
    {kQuitItem, "Quit"},
}};

inline constexpr int kQuitExitStatus = 0;

// Reacts to a chosen menu item. Nothing here reports back: a missing window or a failed
// window operation leaves the screen as it was. Runs on the UI thread.
class TrayMenuHandler {
 public:
  using Quit = std::function<void(int exit_status)>;

  TrayMenuHandler(relay::CallSurfaceState& state, relay::HostPort& host, Quit quit);

  void on_choice(std::string_view item_id);

 private:
  void show_and_focus(const char* label);

  relay::CallSurfaceState& state_;
  relay::HostPort& host_;
  Quit quit_;
};

}  // namespace orvane::tray
