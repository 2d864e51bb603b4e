// Who may call what through the IPC bridge. Every call is decided on three facts that the host
// itself knows about the sender: the label of the window, the address of the page, and the
// command. The page's own claims are never part of the decision.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "runtime/url.h"

namespace orvane::runtime {

struct PermissionSet {
  std::vector<std::string> windows;   // window labels
  std::vector<UrlPattern> origins;    // page addresses, as patterns
  std::vector<std::string> commands;  // command names
};

enum class Verdict { allowed, foreign_window, foreign_origin, command_not_permitted };

Verdict decide(const PermissionSet& permissions, std::string_view window_label,
               std::string_view page_url, std::string_view command);

// The rejection text of a call that `decide` refused; success when it was allowed.
Result<void> check_permission(const PermissionSet& permissions, std::string_view window_label,
                              std::string_view page_url, std::string_view command);

}  // namespace orvane::runtime
