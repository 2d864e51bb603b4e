// A transfer's start: the request's WinHTTP handles, the options that keep redirects, cookies
// and credentials out of WinHTTP's hands, the request's headers, and the send. Whatever fails
// here answers the transfer as refused, on a later turn of the UI thread.
#include <utility>

#include "runtime/windows/wide_text.h"
#include "runtime/winhttp/transfer.h"
#include "runtime/winhttp/transport_errors.h"

namespace orvane::runtime {

using winhttp::set_option;
using winhttp::transport_error_text;

void WinHttpEngine::refuse(TransferId id, std::string error) {
  transfers_[id] = std::make_unique<Transfer>();
  Step step(Step::Kind::refused);
  step.text = std::move(error);
  shared_->dispatch([shared = shared_, id, step = std::move(step)]() mutable {
    if (shared->engine != nullptr) shared->engine->on_step(id, std::move(step));
  });
}

void WinHttpEngine::start(TransferId id, HttpRequest request) {
  if (!session_ && !session_failure_) {
    if (auto opened = open_session(); !opened) session_failure_ = opened.error().message;
  }
  if (session_failure_) return refuse(id, *session_failure_);

  const std::wstring url = windows::widen(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
    return refuse(id,
                  "cannot send to " + request.url + ": " + transport_error_text(GetLastError()));
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  // The path and the query follow each other in the address, as the bridge wrote them.
  std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength + parts.dwExtraInfoLength);
  if (target.empty()) target = L"/";

  // The handles are owned here until the context is attached to the request; from then on the
  // context closes them and the request's closing frees the context.
  Handle connection(WinHttpConnect(session_.get(), host.c_str(), parts.nPort, 0));
  if (!connection)
    return refuse(id, "cannot start an HTTP transfer: " + transport_error_text(GetLastError()));
  // Sent exactly as the bridge checked and wrote it: no escaping of our own.
  DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= WINHTTP_FLAG_SECURE;
  Handle opened(WinHttpOpenRequest(connection.get(), windows::widen(request.method).c_str(),
                                   target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                   WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  if (!opened)
    return refuse(id, "cannot start an HTTP transfer: " + transport_error_text(GetLastError()));
  HINTERNET handle = opened.get();

  auto context = std::make_shared<Context>();
  context->shared = shared_;
  context->id = id;
  context->body = request.body ? std::move(*request.body) : Bytes{};
  context->buffer.resize(winhttp::kReadSize);
  if (!set_option(handle, WINHTTP_OPTION_CONTEXT_VALUE, reinterpret_cast<DWORD_PTR>(context.get())))
    return refuse(id, "cannot start an HTTP transfer: " + transport_error_text(GetLastError()));
  context->held_by_winhttp = context;
  context->request = opened.release();
  context->connection = connection.release();
  {
    const std::lock_guard lock(shared_->mutex);
    ++shared_->open_contexts;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->context = context;
  transfers_[id] = std::move(transfer);

  // Every redirect comes back to the bridge, which checks its target against the fetch scope;
  // no cookie jar and no credentials of the user's, as with libcurl. A transfer that cannot
  // have these is not sent.
  if (!set_option(handle, WINHTTP_OPTION_DISABLE_FEATURE,
                  DWORD{WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES |
                        WINHTTP_DISABLE_AUTHENTICATION}) ||
      !set_option(handle, WINHTTP_OPTION_REDIRECT_POLICY,
                  DWORD{WINHTTP_OPTION_REDIRECT_POLICY_NEVER})) {
    const DWORD error = GetLastError();
    transfers_.erase(id);
    return refuse(id, "cannot start an HTTP transfer: " + transport_error_text(error));
  }
  set_option(handle, WINHTTP_OPTION_AUTOLOGON_POLICY, DWORD{WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH});
  for (const Header& header : request.headers) {
    const std::wstring line = windows::widen(header.name + ": " + header.value);
    if (!WinHttpAddRequestHeaders(handle, line.c_str(), static_cast<DWORD>(line.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD)) {
      const DWORD error = GetLastError();
      transfers_.erase(id);
      return refuse(id, "cannot send header " + header.name + ": " + transport_error_text(error));
    }
  }

  const auto size = static_cast<DWORD>(context->body.size());
  void* body = size == 0 ? WINHTTP_NO_REQUEST_DATA : context->body.data();
  if (!WinHttpSendRequest(handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, size, size,
                          reinterpret_cast<DWORD_PTR>(context.get()))) {
    const DWORD error = GetLastError();
    transfers_.erase(id);
    return refuse(id, transport_error_text(error));
  }
}

}  // namespace orvane::runtime
