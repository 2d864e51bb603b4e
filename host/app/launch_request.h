// What one start of the program asks for: to stay hidden in the tray (start at login), and at
// most one phone link. A second start hands the same request to the running program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/phone_link.h"
#include "common/result.h"

namespace orvane::app {

struct LaunchRequest {
  bool hidden = false;  // --hidden: start in the tray without showing the main window
  std::optional<PhoneLink> link;

  friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

// The program's arguments, without its own name. Refuses unknown options, a second link and
// anything that is not a plausible phone link, each with a line fit for standard error.
Result<LaunchRequest> read_launch_request(const std::vector<std::string>& arguments);

// The arguments that say the same request again, for handing it to a running program.
std::vector<std::string> launch_arguments(const LaunchRequest& request);

}  // namespace orvane::app
