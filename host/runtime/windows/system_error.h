// Windows error codes as the short lower-case texts the host reports (no final punctuation).
#pragma once

#include <cstdint>
#include <string>

namespace orvane::runtime::windows {

// The system's own message for a GetLastError() code, lower-cased at its start and without the
// trailing full stop and line break; "error N" when the system has no text for it.
std::string system_error_text(std::uint32_t code);

}  // namespace orvane::runtime::windows
