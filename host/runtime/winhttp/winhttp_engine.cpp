// The engine on the UI thread: each Step WinHTTP's side posts moves its transfer to the next
// state (transfer.h), pauses hold reads back, and the engine's end waits for WinHTTP to let go.
#include "runtime/winhttp/winhttp_engine.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "runtime/winhttp/network_calls.h"
#include "runtime/winhttp/response_head.h"
#include "runtime/winhttp/transfer.h"
#include "runtime/winhttp/transport_errors.h"

namespace orvane::runtime {
namespace {

using winhttp::Call;
using winhttp::issue;

// How long the engine's end waits for WinHTTP to let go of its transfers. On Windows closing a
// handle cancels what is pending on it at once; Wine's lets a read it is in finish first.
constexpr auto kCloseWait = std::chrono::seconds(2);

}  // namespace

WinHttpEngine::WinHttpEngine(HttpEvents& events, UiDispatcher dispatch, WinHttpSettings settings)
    : events_(events), settings_(std::move(settings)), shared_(std::make_shared<Shared>()) {
  shared_->dispatch = std::move(dispatch);
  shared_->engine = this;
}

WinHttpEngine::~WinHttpEngine() {
  shared_->engine = nullptr;  // steps already on their way to the UI thread are dropped
  transfers_.clear();         // closes every request; WinHTTP cancels what is pending on it
  std::unique_lock lock(shared_->mutex);
  shared_->closed.wait_for(lock, kCloseWait, [this] { return shared_->open_contexts == 0; });
  lock.unlock();
  session_.reset();
}

void WinHttpEngine::cancel(TransferId id) {
  transfers_.erase(id);
}

void WinHttpEngine::set_paused(TransferId id, bool paused) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  it->second->paused = paused;
  if (!paused && it->second->waiting) read_more(id);
}

void WinHttpEngine::read_more(TransferId id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  Transfer& transfer = *it->second;
  transfer.waiting = transfer.paused;
  if (!transfer.paused) issue(transfer.context, Call::query);
}

void WinHttpEngine::finish(TransferId id, std::optional<std::string> error) {
  transfers_.erase(id);
  events_.on_end(id, std::move(error));
}

void WinHttpEngine::on_step(TransferId id, Step step) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;  // cancelled, or over already
  Transfer& transfer = *it->second;
  switch (step.kind) {
    case Step::Kind::refused: return finish(id, std::move(step.text));
    case Step::Kind::failed: {
      std::string text = winhttp::transport_error_text(step.count);
      if (step.count == ERROR_WINHTTP_SECURE_FAILURE)
        text += winhttp::secure_failure_text(step.secure_flags);
      return finish(id, std::move(text));
    }
    case Step::Kind::sent: return issue(transfer.context, Call::receive);
    case Step::Kind::head: {
      // Reads what WinHTTP has already taken in; nothing else runs on the request meanwhile.
      auto head = winhttp::read_head(transfer.context->request);
      if (!head) return finish(id, head.error().message);
      events_.on_head(id, std::move(*head));
      return read_more(id);  // the bridge may have cancelled it meanwhile
    }
    case Step::Kind::available: {
      if (step.count == 0) return finish(id, std::nullopt);
      return issue(transfer.context, Call::read,
                   std::min(step.count, static_cast<DWORD>(transfer.context->buffer.size())));
    }
    case Step::Kind::read:
      if (step.data.empty()) return finish(id, std::nullopt);
      events_.on_data(id, std::move(step.data));
      return read_more(id);
  }
}

HttpEngineFactory WinHttpEngine::factory(UiDispatcher dispatch, WinHttpSettings settings) {
  return [dispatch = std::move(dispatch), settings = std::move(settings)](HttpEvents& events) {
    return std::make_unique<WinHttpEngine>(events, dispatch, settings);
  };
}

}  // namespace orvane::runtime
