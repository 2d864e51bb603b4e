/*
 * Turns what WinHTTP reports about a request into Steps that Context::post sends to the engine's
 * on_step. A certificate failure takes two notices: the first stores its flags in the Context, the
 * second posts them with the error code. The closing notice posts nothing and wakes the engine's
 * destructor instead.
 */
#include "runtime/winhttp/status_callback.h"

#include <memory>
#include <utility>

namespace orvane::runtime::winhttp {

void CALLBACK on_status(HINTERNET, DWORD_PTR value, DWORD status, LPVOID info, DWORD length) {
  auto* context = reinterpret_cast<Context*>(value);
  if (context == nullptr) return;  // the session's and connections' own notices
  using Kind = Step::Kind;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE: context->post(Step(Kind::sent)); break;
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: context->post(Step(Kind::head)); break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      context->post(Step(Kind::available, *static_cast<const DWORD*>(info)));
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: {
      const auto* bytes = static_cast<const std::uint8_t*>(info);
      Step step(Kind::read);
      // A zero length leaves the data empty, which on_step takes as the end of the body.
      if (bytes != nullptr) step.data.assign(bytes, bytes + length);
      context->post(std::move(step));
      break;
    }
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
      context->secure_flags = *static_cast<const DWORD*>(info);
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      context->post(Step(Kind::failed, static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError,
                         context->secure_flags.load()));
      break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: {
      // Copied first, because the reset can destroy the Context while its Shared is still needed
      // for the count and the wake-up.
      const std::shared_ptr<WinHttpEngine::Shared> shared = context->shared;
      context->held_by_winhttp.reset();  // may be the last reference
      {
        const std::lock_guard lock(shared->mutex);
        --shared->open_contexts;
      }
      shared->closed.notify_all();
      break;
    }
    default: break;
  }
}

}  // namespace orvane::runtime::winhttp
