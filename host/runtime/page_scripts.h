// The scripts every backend puts into its pages: the page-world bridge (window.__ORVANE_IPC__),
// a backend's relay with the run's token filled in, and the delivery of an event. Only the
// relay differs between engines (how it reaches the host's message channel); its source comes
// from the backend.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::runtime {

// The bridge a permitted page's own scripts call, with the permitted origins and the longest
// call the host takes filled in.
std::string bridge_script(const std::vector<std::string>& origins, std::size_t max_message);

// A backend's relay script (its source has the placeholders __ORVANE_TOKEN__,
// __ORVANE_ORIGINS__ and __ORVANE_MAX_MESSAGE__), filled in for this run.
std::string relay_script(std::string_view source, const std::string& token,
                         const std::vector<std::string>& origins, std::size_t max_message);

// The script that hands an event's payload (JSON text) to the listed callbacks (a JSON array of
// ids) of a page, if that page is still a permitted top frame when it runs.
std::string delivery_script(const std::vector<std::string>& origins, const std::string& handlers,
                            const std::string& payload);

}  // namespace orvane::runtime
