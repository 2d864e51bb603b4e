// The text of an errno value, as strerror gives it, without strerror's shared buffer: the
// single-copy listener and the UI thread may both report a failure at once.
#pragma once

#include <string>
#include <system_error>

namespace orvane::app {

inline std::string error_text(int error) {
  return std::generic_category().message(error);
}

}  // namespace orvane::app
