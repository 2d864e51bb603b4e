/*
 * Wires the relay and the tray menu to one state and one window port, then registers their
 * handlers with the runtime on request.
 */
#include "tray/call_features.h"

#include <utility>

#include "relay/commands.h"

namespace orvane::tray {

// Members initialise in declaration order, so state_ and windows_ exist before their users.
CallFeatures::CallFeatures(runtime::Runtime& runtime, std::string app_origin)
    : runtime_(runtime),
      windows_(runtime),
      relay_(state_, windows_, std::move(app_origin)),
      menu_(state_, windows_, [&runtime](int status) { runtime.exit(status); }) {}

void CallFeatures::register_commands() {
  for (auto& [name, handler] : relay::call_surface_commands(relay_))
    runtime_.register_command(name, std::move(handler));
}

Result<void> CallFeatures::create_tray() {
  return tray::create_tray(runtime_, menu_);
}

}  // namespace orvane::tray
