// Who may call the host through the IPC bridge. Every call is decided on facts that the host
// itself knows about the sender: the label of the window and the address of the page; which
// commands exist, and in which windows, is what the host registered (see CommandRegistry). The
// page's own claims are never part of the decision.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "runtime/url.h"

namespace orvane::runtime {

struct PermissionSet {
  std::vector<std::string> windows;  // window labels
  std::vector<UrlPattern> origins;   // page addresses, as patterns
};

enum class Verdict { allowed, foreign_window, foreign_origin };

Verdict decide(const PermissionSet& permissions, std::string_view window_label,
               std::string_view page_url);

// The rejection text, naming the command, of a call that `decide` refused; success when it was
// allowed.
Result<void> check_permission(const PermissionSet& permissions, std::string_view window_label,
                              std::string_view page_url, std::string_view command);

}  // namespace orvane::runtime
