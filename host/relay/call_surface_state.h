// The host's one call snapshot slot, behind one lock.
//
// Thread rule: commands and the tray use it on the UI thread; the lock still guards every
// access so that the slot has exactly one way in.
#pragma once

#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "common/result.h"
#include "relay/snapshot.h"

namespace orvane::relay {

inline constexpr const char* kStateUnavailable = "call surface state unavailable";

class CallSurfaceState {
 public:
  using Slot = std::optional<CallSurfaceSnapshot>;

  // Runs `fn` on the slot under the lock and answers the Result it answers. Once broken, the
  // state answers the unavailable text without running anything. A throw from `fn` leaves the
  // slot in an unknown state, so it breaks the state for the rest of the run and goes on up.
  template <class Fn>
  auto with_slot(Fn&& fn) -> std::invoke_result_t<Fn, Slot&> {
    const std::lock_guard lock(mutex_);
    if (broken_) return fail(kStateUnavailable);
    try {
      return std::forward<Fn>(fn)(slot_);
    } catch (...) {
      broken_ = true;
      throw;
    }
  }

  // A broken state counts as holding nothing.
  bool holds_snapshot() {
    const std::lock_guard lock(mutex_);
    return !broken_ && slot_.has_value();
  }

 private:
  std::mutex mutex_;
  bool broken_ = false;
  Slot slot_;
};

}  // namespace orvane::relay
