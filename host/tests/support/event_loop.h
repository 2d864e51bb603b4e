// Runs the Qt event loop from a window test or a probe until something holds.
#pragma once

#include <chrono>
#include <functional>

namespace orvane::testing {

// Generous: a loaded two-core machine can take many seconds to lay out a page in a fresh engine.
inline constexpr std::chrono::seconds kPageWait{45};

// Runs the event loop until `done` holds; false when the wait ran out first.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds wait = kPageWait);

}  // namespace orvane::testing
