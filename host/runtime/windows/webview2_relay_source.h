// The WebView2 relay's source (runtime/windows/webview2_relay.js), compiled in as text; the
// runtime base fills in the run's token and origins.
#pragma once

#include <string_view>

namespace orvane::runtime::windows {

extern const std::string_view kWebView2RelaySource;

}  // namespace orvane::runtime::windows
