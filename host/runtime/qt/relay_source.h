#pragma once

#include <string_view>

namespace orvane::runtime::qt {

// relay.js: the Qt WebEngine relay, which posts calls through the web channel of its world.
std::string_view relay_source();

}  // namespace orvane::runtime::qt
