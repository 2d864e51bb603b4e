// The engine's WinHTTP session, opened by its first transfer: asynchronous, with the status
// callback every request of it reports through, and the session-wide limits.
#include "runtime/windows/wide_text.h"
#include "runtime/winhttp/status_callback.h"
#include "runtime/winhttp/transfer.h"
#include "runtime/winhttp/transport_errors.h"

namespace orvane::runtime {

using winhttp::set_option;
using winhttp::transport_error_text;

void WinHttpEngine::HandleCloser::operator()(void* handle) const {
  WinHttpCloseHandle(handle);
}

Result<void> WinHttpEngine::open_session() {
  const std::wstring agent = windows::widen(settings_.user_agent);
  const auto open = [&](DWORD access) {
    return Handle(WinHttpOpen(agent.c_str(), access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                              WINHTTP_FLAG_ASYNC));
  };
  if (settings_.system_proxy) {
    session_ = open(WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY);
    // Systems before Windows 8.1 know only the proxy settings stored for WinHTTP.
    if (!session_) session_ = open(WINHTTP_ACCESS_TYPE_DEFAULT_PROXY);
  } else {
    session_ = open(WINHTTP_ACCESS_TYPE_NO_PROXY);
  }
  if (!session_)
    return Error{"cannot open an HTTP session: " + transport_error_text(GetLastError())};
  if (WinHttpSetStatusCallback(session_.get(), &winhttp::on_status,
                               WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                   WINHTTP_CALLBACK_FLAG_HANDLES |
                                   WINHTTP_CALLBACK_FLAG_SECURE_FAILURE,
                               0) == WINHTTP_INVALID_STATUS_CALLBACK) {
    const DWORD error = GetLastError();
    session_.reset();
    return Error{"cannot open an HTTP session: " + transport_error_text(error)};
  }
  // No time limits once connected, as with libcurl: an event stream may stay quiet for minutes.
  // Connecting is bounded as libcurl bounds it (300 s).
  WinHttpSetTimeouts(session_.get(), 0, 300'000, 0, 0);
  set_option(session_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, DWORD{INFINITE});
  // Compressed answers, unpacked here, as libcurl's accept-any-encoding does. Older systems
  // lack the option and simply ask for none.
  set_option(session_.get(), WINHTTP_OPTION_DECOMPRESSION, DWORD{WINHTTP_DECOMPRESSION_FLAG_ALL});
  return success();
}

}  // namespace orvane::runtime
