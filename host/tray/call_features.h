// The relay and the tray as start-up installs them, sharing one call surface state: the three
// host commands (step 6 of start-up) and the tray icon with its menu (the set-up step).
//
// Lives as long as the runtime runs; UI thread only.
#pragma once

#include <string>

#include "common/result.h"
#include "relay/call_surface_state.h"
#include "relay/host_port.h"
#include "relay/relay.h"
#include "runtime/runtime.h"
#include "tray/tray_menu.h"

namespace orvane::tray {

class CallFeatures {
 public:
  CallFeatures(runtime::Runtime& runtime, std::string app_origin);

  void register_commands();
  Result<void> create_tray();

 private:
  runtime::Runtime& runtime_;
  relay::CallSurfaceState state_;
  relay::RuntimeHostPort windows_;
  relay::CallSurfaceRelay relay_;
  TrayMenu menu_;
};

}  // namespace orvane::tray
