// Runs a task on a thread of its own with a given stack size and waits for it. Each platform
// supplies the implementation (app/posix on Linux, app/windows on Windows).
#pragma once

#include <cstddef>
#include <functional>

#include "common/result.h"

namespace orvane::app {

// Fails only when the thread cannot be started; the task itself must not throw.
Result<void> run_on_stack_thread(std::size_t stack_bytes, const std::function<void()>& task);

}  // namespace orvane::app
