// The relay's three host commands as the IPC bridge runs them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "relay/relay.h"
#include "runtime/ipc.h"

namespace orvane::relay {

inline constexpr const char* kUpdateCommand = "call_surface_update";
inline constexpr const char* kCurrentCommand = "call_surface_current";
inline constexpr const char* kActionCommand = "call_surface_action";

// Each answers at once: null, the stored snapshot, or the failure's text. Arguments that do not
// read are refused before the relay is touched. The relay must outlive the handlers.
std::vector<std::pair<std::string, runtime::CommandHandler>> call_surface_commands(
    CallSurfaceRelay& relay);

}  // namespace orvane::relay
