/*
 * Runs the task on a new POSIX thread and blocks until it ends, which is why the task can be
 * passed by address without a copy.
 */
#include "app/stack_thread.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace orvane::app {

Result<void> run_on_stack_thread(std::size_t stack_bytes, const std::function<void()>& task) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return fail("cannot prepare a thread");
  const int sized = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread{};
  // A refused stack size takes the place of the creation result, so both failures share the
  // clean-up and message below. These calls return their error code, hence strerror on the value
  // and not on errno.
  const int created = sized != 0 ? sized
                                 : pthread_create(
                                       &thread, &attributes,
                                       [](void* data) -> void* {
                                         (*static_cast<const std::function<void()>*>(data))();
                                         return nullptr;
                                       },
                                       const_cast<std::function<void()>*>(&task));
  pthread_attr_destroy(&attributes);
  if (created != 0) return Error{std::string("cannot start a thread: ") + std::strerror(created)};
  pthread_join(thread, nullptr);
  return success();
}

}  // namespace orvane::app
