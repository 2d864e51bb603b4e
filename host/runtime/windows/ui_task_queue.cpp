#include "runtime/windows/ui_task_queue.h"

#include <windows.h>

#include <deque>
#include <mutex>
#include <utility>

#include "runtime/windows/system_error.h"

namespace orvane::runtime::windows {

namespace {

constexpr UINT kRunTasks = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"OrvaneUiTasks";

}  // namespace

struct UiTaskQueue::Shared {
  std::mutex lock;
  std::deque<UiTask> tasks;
  HWND window = nullptr;  // null once the queue is gone
  bool posted = false;    // one kRunTasks message on its way is enough for every queued task

  // UI thread: takes the queued tasks out under the lock and runs them outside it, so a task
  // may hand over further tasks (they run on the next turn, after messages already waiting).
  // A task that ends the runtime drops the rest of the batch.
  void run_queued() {
    std::deque<UiTask> batch;
    {
      const std::scoped_lock held(lock);
      batch.swap(tasks);
      posted = false;
    }
    for (UiTask& task : batch) {
      if (!open()) return;
      task();
    }
  }

  bool open() {
    const std::scoped_lock held(lock);
    return window != nullptr;
  }
};

namespace {

LRESULT CALLBACK task_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTasks) {
    auto* holder = reinterpret_cast<std::shared_ptr<UiTaskQueue::Shared>*>(
        GetWindowLongPtrW(window, GWLP_USERDATA));
    // A copy, so that a task that destroys the queue (and the holder) cannot pull the state
    // out from under the batch.
    if (holder != nullptr) std::shared_ptr<UiTaskQueue::Shared>(*holder)->run_queued();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

Result<void> register_window_class(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = task_window_procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = kWindowClass;
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return Error{"cannot register the task window: " + system_error_text(GetLastError())};
  }
  return success();
}

}  // namespace

Result<std::unique_ptr<UiTaskQueue>> UiTaskQueue::create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (auto registered = register_window_class(instance); !registered) return registered.error();
  HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                instance, nullptr);
  if (window == nullptr) {
    return Error{"cannot create the task window: " + system_error_text(GetLastError())};
  }
  auto shared = std::make_shared<Shared>();
  shared->window = window;
  SetWindowLongPtrW(window, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(new std::shared_ptr<Shared>(shared)));
  return std::unique_ptr<UiTaskQueue>(new UiTaskQueue(std::move(shared)));
}

UiTaskQueue::UiTaskQueue(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

UiTaskQueue::~UiTaskQueue() {
  std::deque<UiTask> dropped;
  HWND window = nullptr;
  {
    const std::scoped_lock held(shared_->lock);
    dropped.swap(shared_->tasks);
    std::swap(window, shared_->window);
  }
  // A kRunTasks message still queued for the window dies with it.
  delete reinterpret_cast<std::shared_ptr<Shared>*>(SetWindowLongPtrW(window, GWLP_USERDATA, 0));
  DestroyWindow(window);
}

UiDispatcher UiTaskQueue::dispatcher() const {
  return [shared = shared_](UiTask task) {
    std::unique_lock held(shared->lock);
    if (shared->window == nullptr) {
      held.unlock();
      return;  // the runtime has ended; the task is dropped here, outside the lock
    }
    shared->tasks.push_back(std::move(task));
    if (shared->posted) return;
    // Posting under the lock keeps the window alive while the message is posted: the
    // destructor takes the same lock before it destroys the window.
    shared->posted = PostMessageW(shared->window, kRunTasks, 0, 0) != FALSE;
  };
}

}  // namespace orvane::runtime::windows
