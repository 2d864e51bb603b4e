/*
 * Gives the engine tests a UI thread to run on, plus their settings and a way to hold back
 * response pieces. The thread that creates UiThread plays the UI thread: engine events wait in its
 * message queue until run_until or drain dispatches them. Both must therefore be called on that
 * same thread.
 */
#include "windows/winhttp_support.h"

#include <stdexcept>

namespace orvane::runtime {

void PrintTo(const Header& header, std::ostream* out) {
  *out << header.name << ": " << header.value;
}

}  // namespace orvane::runtime

namespace orvane::testing {

UiThread::UiThread() {
  auto queue = runtime::windows::UiTaskQueue::create();
  if (!queue) throw std::runtime_error(queue.error().message);
  queue_ = std::move(*queue);
}

// Checks the condition first, then sleeps until a message arrives or the deadline passes, and
// dispatches all that is queued before checking again. False means kPatience ran out.
bool UiThread::run_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&message);
  }
  return true;
}

// Dispatches what is queued, including messages posted meanwhile, but does not wait for more.
void UiThread::drain() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&message);
}

runtime::WinHttpSettings loopback_settings() {
  return {.user_agent = "Orvane/test", .system_proxy = false};
}

// Made for HttpReply's before_piece: piece 0 passes at once, later ones block the server's
// connection thread until the valve opens. The function keeps a pointer to the valve, which must
// outlive it.
std::function<void(std::size_t)> Valve::hold_after_first() {
  return [this](std::size_t piece) {
    std::unique_lock lock(mutex_);
    if (piece > 0) opened_.wait(lock, [this] { return open_; });
  };
}

}  // namespace orvane::testing
