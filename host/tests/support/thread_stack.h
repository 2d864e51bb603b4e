// The stack of the calling thread as the operating system records it, for the tests of the
// configuration thread. Each platform answers from its own thread records.
#pragma once

#include <cstddef>

#include "common/result.h"

namespace orvane::testing {

// The whole stack the thread was given (its reservation), in bytes.
Result<std::size_t> current_thread_stack_bytes();

}  // namespace orvane::testing
