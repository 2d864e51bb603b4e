// UTF-8 (the host's text everywhere) to and from UTF-16 (what Win32 and WebView2 take).
#pragma once

#include <string>
#include <string_view>

namespace orvane::runtime::windows {

// Invalid sequences become U+FFFD in either direction, as the system converts them.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace orvane::runtime::windows
