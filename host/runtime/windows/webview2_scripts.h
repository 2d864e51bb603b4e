// The scripts the WebView2 backend puts into pages: the bridge (window.__ORVANE_IPC__ over the
// webview's message channel) and the delivery of an event to a page's listeners.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvane::runtime::windows {

// The bridge with the run's token, the permitted origins and the longest call filled in.
std::string webview2_bridge_script(const std::string& token,
                                   const std::vector<std::string>& origins,
                                   std::size_t max_message);

// Hands an event's payload (JSON text) to the listed callbacks (a JSON array of ids) of a page,
// if that page is still a permitted top frame when it runs.
std::string webview2_delivery_script(const std::vector<std::string>& origins,
                                     const std::string& handlers, const std::string& payload);

}  // namespace orvane::runtime::windows
