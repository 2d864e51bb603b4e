/*
 * Answers with the distance between the two limits Windows reports for the calling thread's stack,
 * refusing an empty range.
 */
#include "support/thread_stack.h"

#include <windows.h>

namespace orvane::testing {

Result<std::size_t> current_thread_stack_bytes() {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  if (high <= low) return fail("cannot read the thread's stack limits");
  return static_cast<std::size_t>(high - low);
}

}  // namespace orvane::testing
