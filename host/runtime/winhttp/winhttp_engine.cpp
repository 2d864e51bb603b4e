#include "runtime/winhttp/winhttp_engine.h"

// clang-format off: winhttp.h needs the types of windows.h first.
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "runtime/windows/system_error.h"
#include "runtime/windows/wide_text.h"
#include "runtime/winhttp/raw_headers.h"

namespace orvane::runtime {
namespace {

constexpr DWORD kReadSize = DWORD{64} << 10U;
// How long the engine's end waits for WinHTTP to let go of its transfers. On Windows closing a
// handle cancels what is pending on it at once; Wine's lets a read it is in finish first.
constexpr auto kCloseWait = std::chrono::seconds(2);

std::string trimmed_message(std::wstring_view message) {
  std::string text = windows::narrow(message);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  // A capital followed by a small letter starts a sentence; "HTTP" and the like stay.
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

// What Windows' winhttp.dll says for the failures a member meets, for a WinHTTP that carries no
// texts of its own (Wine's).
const char* known_winhttp_text(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT: return "the operation timed out";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server name or address could not be resolved";
    case ERROR_WINHTTP_OPERATION_CANCELLED: return "the operation was canceled";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "a connection with the server could not be established";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "the connection with the server was terminated abnormally";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "the server returned an invalid or unrecognized response";
    case ERROR_WINHTTP_SECURE_FAILURE: return "a security error occurred";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return "an error occurred in the secure channel support";
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED: return "the server requires a client certificate";
    case ERROR_WINHTTP_AUTODETECTION_FAILED: return "the proxy settings could not be detected";
    default: return nullptr;
  }
}

// WinHTTP's own text for its error codes (they live in winhttp.dll, not in the system's table),
// the system's for every other code.
std::string transport_error_text(DWORD code) {
  if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(buffer, LocalFree);
    if (length != 0 && buffer != nullptr) {
      std::string text = trimmed_message(std::wstring_view(buffer, length));
      if (!text.empty()) return text;
    }
    if (const char* known = known_winhttp_text(code)) return known;
    return "HTTP transfer error " + std::to_string(code);
  }
  return windows::system_error_text(code);
}

// What the certificate check reported before a secure connection failed.
std::string secure_failure_text(DWORD flags) {
  struct Reason {
    DWORD flag;
    const char* text;
  };
  static constexpr Reason kReasons[] = {
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, "the certificate's authority is not trusted"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, "the certificate names another host"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID,
       "the certificate has expired or is not valid yet"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, "the certificate was revoked"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED,
       "the certificate's revocation could not be checked"},
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, "the certificate is not valid"},
      {WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR, "the secure channel failed"},
  };
  std::string text;
  for (const Reason& reason : kReasons) {
    if ((flags & reason.flag) == 0) continue;
    text += text.empty() ? ": " : ", ";
    text += reason.text;
  }
  return text;
}

std::wstring query_text(HINTERNET request, DWORD what) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

Result<HttpResponseHead> read_head(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return Error{"the response has no status: " + transport_error_text(GetLastError())};
  }
  HttpResponseHead head;
  head.status = static_cast<int>(status);
  head.status_text = windows::narrow(query_text(request, WINHTTP_QUERY_STATUS_TEXT));
  head.headers =
      parse_raw_headers(windows::narrow(query_text(request, WINHTTP_QUERY_RAW_HEADERS_CRLF)));
  return head;
}

template <class Value>
bool set_option(HINTERNET handle, DWORD option, Value value) {
  return WinHttpSetOption(handle, option, &value, sizeof value) != FALSE;
}

}  // namespace

// One thing that happened to a transfer, carried from WinHTTP's thread to the UI thread.
struct WinHttpEngine::Step {
  enum class Kind { sent, head, available, read, failed, refused };
  explicit Step(Kind kind, DWORD count = 0, DWORD secure_flags = 0)
      : kind(kind), count(count), secure_flags(secure_flags) {}
  Kind kind;
  DWORD count = 0;  // available: bytes ready to read; failed: the error code
  DWORD secure_flags = 0;
  Bytes data;        // read: the bytes read; none at the end of the body
  std::string text;  // refused: why
};

// What the engine shares with WinHTTP's threads. It outlives the engine while handles close.
struct WinHttpEngine::Shared {
  UiDispatcher dispatch;
  WinHttpEngine* engine = nullptr;  // read and written on the UI thread only
  std::mutex mutex;
  std::condition_variable closed;
  std::size_t open_contexts = 0;  // guarded by mutex
};

// One transfer's WinHTTP handles and what WinHTTP's callbacks see. Its own reference to itself
// stands for WinHTTP's hold on it, from the request's creation to the request's HANDLE_CLOSING
// callback, always its last.
struct WinHttpEngine::Context {
  std::shared_ptr<Shared> shared;
  TransferId id = 0;
  Bytes body;                          // read by WinHTTP while it sends
  std::vector<std::uint8_t> buffer;    // written by WinHTTP while it reads
  std::atomic<DWORD> secure_flags{0};  // from the SECURE_FAILURE callback
  std::shared_ptr<Context> held_by_winhttp;

  std::mutex mutex;
  HINTERNET connection = nullptr;  // guarded by mutex
  HINTERNET request = nullptr;     // guarded by mutex
  bool closed = false;             // guarded by mutex: no further call may start
  int calls = 0;                   // guarded by mutex: calls running on the handles

  void post(Step step) const {
    shared->dispatch([shared = shared, id = id, step = std::move(step)]() mutable {
      if (shared->engine != nullptr) shared->engine->on_step(id, std::move(step));
    });
  }

  // Any thread. Closes the handles, which cancels what is pending on them, unless a call is
  // running on them: then that call's end closes them, so that no call can reach a handle
  // value that was closed and given to another transfer meanwhile.
  void close() {
    HINTERNET closing_request = nullptr;
    HINTERNET closing_connection = nullptr;
    {
      const std::lock_guard lock(mutex);
      closed = true;
      if (calls > 0) return;
      closing_request = std::exchange(request, nullptr);
      closing_connection = std::exchange(connection, nullptr);
    }
    // Outside the lock: the request's HANDLE_CLOSING may be called from inside the close.
    if (closing_request != nullptr) WinHttpCloseHandle(closing_request);
    if (closing_connection != nullptr) WinHttpCloseHandle(closing_connection);
  }
};

// One transfer on the UI thread.
struct WinHttpEngine::Transfer {
  std::shared_ptr<Context> context;  // null for a transfer refused before it reached WinHTTP
  bool paused = false;
  bool waiting = false;  // a read is due, held back while paused

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  Transfer(Transfer&&) = delete;
  Transfer& operator=(Transfer&&) = delete;
  ~Transfer() {
    if (context) context->close();
  }
};

void WinHttpEngine::HandleCloser::operator()(void* handle) const {
  WinHttpCloseHandle(handle);
}

namespace {

using Context = WinHttpEngine::Context;
using Step = WinHttpEngine::Step;

// The calls that wait on the network. Each runs on a thread of the system's pool rather than
// on the UI thread: in asynchronous mode they return at once on Windows, but Wine's WinHTTP
// reads the next piece of a chunked body in the caller's thread and holds it until it comes.
enum class Call { receive, query, read };
struct Work {
  std::shared_ptr<Context> context;
  Call call;
  DWORD size = 0;
};

DWORD WINAPI run_work(void* data) {
  const std::unique_ptr<Work> work(static_cast<Work*>(data));
  Context& context = *work->context;
  HINTERNET request = nullptr;
  {
    const std::lock_guard lock(context.mutex);
    if (context.closed) return 0;
    ++context.calls;
    request = context.request;
  }
  BOOL done = FALSE;
  switch (work->call) {
    case Call::receive: done = WinHttpReceiveResponse(request, nullptr); break;
    case Call::query: done = WinHttpQueryDataAvailable(request, nullptr); break;
    case Call::read:
      done = WinHttpReadData(request, context.buffer.data(), work->size, nullptr);
      break;
  }
  const DWORD error = done ? ERROR_SUCCESS : GetLastError();
  bool closed = false;
  {
    const std::lock_guard lock(context.mutex);
    --context.calls;
    closed = context.closed;
  }
  if (closed) {
    context.close();
  } else if (!done) {
    context.post(Step(Step::Kind::failed, error));
  }
  return 0;
}

void issue(const std::shared_ptr<Context>& context, Call call, DWORD size = 0) {
  auto work = std::make_unique<Work>(Work{context, call, size});
  if (QueueUserWorkItem(&run_work, work.get(), WT_EXECUTELONGFUNCTION)) {
    work.release();  // NOLINT: run_work owns it now
  } else {
    context->post(Step(Step::Kind::failed, GetLastError()));
  }
}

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
  if (WinHttpSetStatusCallback(session_.get(), &on_status,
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
  context->buffer.resize(kReadSize);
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
      std::string text = transport_error_text(step.count);
      if (step.count == ERROR_WINHTTP_SECURE_FAILURE)
        text += secure_failure_text(step.secure_flags);
      return finish(id, std::move(text));
    }
    case Step::Kind::sent: return issue(transfer.context, Call::receive);
    case Step::Kind::head: {
      // Reads what WinHTTP has already taken in; nothing else runs on the request meanwhile.
      auto head = read_head(transfer.context->request);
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
