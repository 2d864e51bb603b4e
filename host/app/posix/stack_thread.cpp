/*
 * Runs the caller's task on a joinable pthread with the requested stack size and blocks until it
 * returns.
 */
#include "app/stack_thread.h"

#include <pthread.h>

#include <string>

#include "app/posix/error_text.h"

namespace orvane::app {

Result<void> run_on_stack_thread(std::size_t stack_bytes, const std::function<void()>& task) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return fail("cannot prepare a thread");
  const int sized = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread{};
  // pthread hands the thread a void*; the task goes by a holder of ours, left as it is.
  struct Job {
    const std::function<void()>* task;
  } job{&task};
  // A size that pthread refuses, such as one below its minimum, skips the creation and its code
  // becomes the reported error.
  const int created = sized != 0 ? sized
                                 : pthread_create(
                                       &thread, &attributes,
                                       [](void* data) -> void* {
                                         (*static_cast<Job*>(data)->task)();
                                         return nullptr;
                                       },
                                       &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) return Error{"cannot start a thread: " + error_text(created)};
  // The new thread reads job and task from this call's frame, so returning before the join would
  // leave it with dangling pointers.
  pthread_join(thread, nullptr);
  return success();
}

}  // namespace orvane::app
