#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvane::runtime::qt {

// The bridge a permitted page's own scripts call (window.__ORVANE_IPC__), with the permitted
// origins and the longest call the host takes filled in.
std::string bridge_script(const std::vector<std::string>& origins, std::size_t max_message);

// The relay that runs in the host's own script world, the only one with the message channel, and
// passes the bridge's calls on with the run's token.
std::string relay_script(const std::string& token, const std::vector<std::string>& origins,
                         std::size_t max_message);

// The script that hands an event's payload (JSON text) to the listed callbacks (a JSON array of
// ids) of a page, if that page is still a permitted top frame when it runs.
std::string delivery_script(const std::vector<std::string>& origins, const std::string& handlers,
                            const std::string& payload);

}  // namespace orvane::runtime::qt
