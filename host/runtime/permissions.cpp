/*
 * Tests the window label by exact match first and the page address second, so a call that fails
 * both is reported as a foreign window; the command name only shapes the error text, never the
 * verdict.
 */
#include "runtime/permissions.h"

#include <algorithm>

namespace orvane::runtime {

Verdict decide(const PermissionSet& permissions, std::string_view window_label,
               std::string_view page_url) {
  const auto& windows = permissions.windows;
  if (std::find(windows.begin(), windows.end(), window_label) == windows.end()) {
    return Verdict::foreign_window;
  }
  auto page = Url::parse(page_url);
  // An address that does not parse is refused like a foreign one, and an empty origins list
  // refuses every page.
  const bool origin_permitted =
      page && std::any_of(permissions.origins.begin(), permissions.origins.end(),
                          [&](const UrlPattern& pattern) { return pattern.matches(*page); });
  if (!origin_permitted) return Verdict::foreign_origin;
  return Verdict::allowed;
}

Result<void> check_permission(const PermissionSet& permissions, std::string_view window_label,
                              std::string_view page_url, std::string_view command) {
  const std::string name(command);
  switch (decide(permissions, window_label, page_url)) {
    case Verdict::allowed: return success();
    case Verdict::foreign_window:
      return fail("command " + name + " is not allowed in window " + std::string(window_label));
    case Verdict::foreign_origin:
      return fail("command " + name + " is not allowed from this page's origin");
  }
  // Each named verdict has returned by here; any other value still ends in a refusal.
  return fail("command " + name + " is not permitted");
}

}  // namespace orvane::runtime
