#pragma once

#include <string>
#include <vector>

namespace orvane::runtime::gtk {

// The page side of the IPC bridge with the run's token and the permitted origins filled in.
std::string bridge_script(const std::string& token, const std::vector<std::string>& origins);

}  // namespace orvane::runtime::gtk
