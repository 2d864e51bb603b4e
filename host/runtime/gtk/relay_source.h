#pragma once

#include <string_view>

namespace orvane::runtime::gtk {

// relay.js: WebKit's relay, which posts calls to the script message handler of its world.
std::string_view relay_source();

}  // namespace orvane::runtime::gtk
