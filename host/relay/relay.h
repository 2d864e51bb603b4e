// The call surface relay: keeps the call that the main window publishes, drives the
// call-control window from it and passes the call-control page's actions to the main window.
//
// Thread rule: UI thread only, one command at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "relay/call_surface_state.h"
#include "relay/host_port.h"
#include "relay/snapshot.h"
#include "runtime/runtime.h"

namespace orvane::relay {

inline constexpr const char* kMainWindow = "main";
inline constexpr const char* kCallControlWindow = "call-control";
inline constexpr const char* kSnapshotEvent = "call-surface:snapshot";
inline constexpr const char* kActionEvent = "call-surface:action";
inline constexpr const char* kReadySignal = "call-control-ready";
inline constexpr const char* kPinAction = "always-on-top";
inline constexpr const char* kMainWindowUnavailable = "main window unavailable";

// On the app origin's root with the call-surface query, created hidden: it first appears once
// its page has the snapshot and says it is ready.
runtime::WindowSettings call_control_window_settings(std::string_view app_origin);

class CallSurfaceRelay {
 public:
  CallSurfaceRelay(CallSurfaceState& state, HostPort& host, std::string app_origin);

  Result<void> update(const std::optional<CallSurfaceSnapshot>& snapshot);
  Result<std::optional<CallSurfaceSnapshot>> current();
  Result<void> act(const Json& action);

 private:
  enum class Obtained { existing, created };

  Result<Obtained> obtain_call_control_window();
  Result<void> on_ready();
  Result<void> on_pin(const Json& action);
  Result<void> forward_to_main(const Json& action);

  CallSurfaceState& state_;
  HostPort& host_;
  std::string app_origin_;
};

}  // namespace orvane::relay
