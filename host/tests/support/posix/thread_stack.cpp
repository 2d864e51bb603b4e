/*
 * Asks pthreads for the calling thread's own attributes, so it must run on the thread being
 * measured; the attributes are destroyed after reading.
 */
#include "support/thread_stack.h"

#include <pthread.h>

namespace orvane::testing {

Result<std::size_t> current_thread_stack_bytes() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
    return fail("cannot read the thread's attributes");
  }
  std::size_t stack = 0;
  pthread_attr_getstacksize(&attributes, &stack);
  pthread_attr_destroy(&attributes);
  return stack;
}

}  // namespace orvane::testing
