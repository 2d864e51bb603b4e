// Reads the response head as WinHTTP hands it over: the status line and the header lines, each
// ended by CRLF (WINHTTP_QUERY_RAW_HEADERS_CRLF). Portable: it only splits text.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/http_engine.h"

namespace orvane::runtime {

// The header lines after the status line, in the order received, names as received and values
// without the blanks around them. A line without a colon (the status line, the empty end) is no
// header.
std::vector<Header> parse_raw_headers(std::string_view raw);

}  // namespace orvane::runtime
