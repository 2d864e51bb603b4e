/*
 * Carries steps to the UI thread by transfer id, and lets close() run more than once without
 * closing a handle twice.
 */
#include "runtime/winhttp/transfer.h"

#include <utility>

namespace orvane::runtime {

void WinHttpEngine::Context::post(Step step) const {
  // The task holds Shared and the id, not the Context, so it can still run after the Context is
  // gone.
  shared->dispatch([shared = shared, id = id, step = std::move(step)]() mutable {
    if (shared->engine != nullptr) shared->engine->on_step(id, std::move(step));
  });
}

void WinHttpEngine::Context::close() {
  HINTERNET closing_request = nullptr;
  HINTERNET closing_connection = nullptr;
  {
    const std::lock_guard lock(mutex);
    closed = true;
    if (calls > 0) return;
    // Nulling the members makes a later close() find nothing to do.
    closing_request = std::exchange(request, nullptr);
    closing_connection = std::exchange(connection, nullptr);
  }
  // Outside the lock: the request's HANDLE_CLOSING may be called from inside the close.
  if (closing_request != nullptr) WinHttpCloseHandle(closing_request);
  if (closing_connection != nullptr) WinHttpCloseHandle(closing_connection);
}

}  // namespace orvane::runtime
