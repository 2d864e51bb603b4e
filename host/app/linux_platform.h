// What start-up takes from Linux: the POSIX configuration thread, libcurl for the fetch bridge,
// the packaged asset table with its brotli decompressor, and standard error for failures.
// The parts other modules contribute (state, commands, set-up step) are left for the caller.
#pragma once

#include "app/startup.h"

namespace orvane::app {

Platform linux_platform(runtime::Runtime& runtime);

}  // namespace orvane::app
