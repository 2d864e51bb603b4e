// The call as the main window publishes it and the call-control page shows it.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "relay/host_port.h"

namespace orvane::relay {

struct CallSurfaceSnapshot {
  std::string id;
  std::string direction;
  std::string remote_number;
  std::string status;
  std::string status_label;
  bool muted = false;
  std::optional<double> started_at;  // milliseconds since the Unix epoch
  std::string origin_route;
  bool always_on_top = false;

  // An inbound call still being offered: the only state that asks for the user.
  [[nodiscard]] bool offered_incoming() const {
    return direction == "incoming" && status == "incoming";
  }

  friend bool operator==(const CallSurfaceSnapshot&, const CallSurfaceSnapshot&) = default;
};

// All nine members in their fixed order; startedAt is null when absent or not finite.
Json write_snapshot(const CallSurfaceSnapshot& snapshot);

// Unknown members are ignored; a missing required member or one of the wrong JSON type fails
// with the fault. (Members given twice never get here: the IPC bridge refuses them.)
Result<CallSurfaceSnapshot> read_snapshot(const Json& value);

}  // namespace orvane::relay
