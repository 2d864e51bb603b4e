// The response head of a request whose HEADERS_AVAILABLE came: status, reason and header lines
// as WinHTTP took them in.
#pragma once

// clang-format off: winhttp.h needs the types of windows.h first.
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include "common/result.h"
#include "runtime/http_engine.h"

namespace orvane::runtime::winhttp {

// Only what WinHTTP already holds is read: no call of it waits on the network.
Result<HttpResponseHead> read_head(HINTERNET request);

}  // namespace orvane::runtime::winhttp
