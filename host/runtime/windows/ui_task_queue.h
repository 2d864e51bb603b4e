// The UI dispatcher on Windows: tasks from any thread run on the UI thread, in the order they
// were handed over, when that thread's message loop next turns.
//
// The tasks travel through a message-only window owned by the UI thread rather than through
// PostThreadMessage, because thread messages are lost while a modal loop runs on that thread
// (an open tray menu, a window being dragged or resized), and window messages are not.
#pragma once

#include <memory>

#include "common/result.h"
#include "runtime/runtime.h"

namespace orvane::runtime::windows {

class UiTaskQueue {
 public:
  // Call on the UI thread, which must run a message loop for the tasks to run.
  static Result<std::unique_ptr<UiTaskQueue>> create();

  UiTaskQueue(const UiTaskQueue&) = delete;
  UiTaskQueue& operator=(const UiTaskQueue&) = delete;
  UiTaskQueue(UiTaskQueue&&) = delete;
  UiTaskQueue& operator=(UiTaskQueue&&) = delete;
  // UI thread. Tasks that have not run yet are dropped, and so is every later one: the runtime
  // has ended.
  ~UiTaskQueue();

  // Callable from any thread, also after the queue is gone.
  [[nodiscard]] UiDispatcher dispatcher() const;

  struct Shared;

 private:
  explicit UiTaskQueue(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
};

}  // namespace orvane::runtime::windows
