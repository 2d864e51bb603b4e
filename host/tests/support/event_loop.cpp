/*
 * Turns the default GLib context without blocking and sleeps 5 ms when it was idle, testing the
 * condition before the deadline so a last-moment success counts.
 */
#include "support/event_loop.h"

#include <glib.h>

#include <thread>

namespace orvane::testing {

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (g_main_context_iteration(nullptr, FALSE) == FALSE)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace orvane::testing
