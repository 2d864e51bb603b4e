// The texts a failed transfer ends with: WinHTTP's own for its codes, the system's for the rest,
// and what the certificate check found when a secure connection failed.
#pragma once

// clang-format off: winhttp.h needs the types of windows.h first.
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <string>

namespace orvane::runtime::winhttp {

// WinHTTP's own text for its error codes (they live in winhttp.dll, not in the system's table),
// the system's for every other code.
std::string transport_error_text(DWORD code);

// ": reason, reason" for the flags of the SECURE_FAILURE callback; empty for none.
std::string secure_failure_text(DWORD flags);

}  // namespace orvane::runtime::winhttp
