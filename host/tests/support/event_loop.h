// Runs the Qt event loop from a window test or a probe until something holds.
#pragma once

#include <chrono>
#include <functional>

namespace orvane::testing {

inline constexpr std::chrono::seconds kPageWait{20};

// Runs the event loop until `done` holds; false when the wait ran out first.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds wait = kPageWait);

}  // namespace orvane::testing
