/*
 * Plays the WebView2 runtime in memory. The factory from FakeWebView2 makes an environment, which
 * makes a controller and a view for each parent window. Completions go through the one task queue
 * that FakeWebView2 owns, so they arrive only when the thread handles its messages. The methods
 * with which a test acts as the page call the registered handlers at once and return what these
 * decided. What the host asks for is recorded in members that tests read.
 */
#include "windows/webview2_double.h"

#include <cstring>

#include "runtime/windows/wide_text.h"

namespace orvane::runtime::windows::testing {
namespace {

// Returns text by the COM convention: a fresh allocation that the caller releases with
// CoTaskMemFree.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  // One more character for the terminator: "GET" takes 4 wide characters, 8 bytes on Windows.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*out == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

// Stores an event handler with a reference of its own, so it lives on after the host lets go. The
// token is the count after adding: 1 for the first handler of an event, 2 for the second.
template <class Handler>
HRESULT keep(std::vector<ComPtr<Handler>>& handlers, Handler* handler,
             EventRegistrationToken* token) {
  if (handler == nullptr || token == nullptr) return E_POINTER;
  handlers.emplace_back(handler);
  token->value = static_cast<std::int64_t>(handlers.size());
  return S_OK;
}

std::string read_stream(IStream* stream) {
  std::string body;
  if (stream == nullptr) return body;
  LARGE_INTEGER start{};
  // Rewinds first, because whoever filled the stream may have left its position at the end.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  char buffer[4096];
  ULONG read = 0;
  // Reading past the end may still report success, so a count of zero is what ends the loop. A
  // body of 5000 bytes arrives as 4096, 904 and then 0.
  while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &read)) && read > 0)
    body.append(buffer, read);
  return body;
}

// The argument objects of the events the double raises.

class NavigationArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgsStub> {
 public:
  explicit NavigationArgs(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override {
    *cancel = cancel_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    cancel_ = cancel;
    return S_OK;
  }
  // Public so that the code raising the event can read the decision after the handlers have run.
  // If several handlers set it, the last one wins.
  BOOL cancel_ = FALSE;

 private:
  std::wstring uri_;
};

class ContentArgs final : public ComObject<ICoreWebView2ContentLoadingEventArgsStub> {};

class MessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgsStub> {
 public:
  // The source is whatever the test passes in, independent of the address the view currently
  // shows.
  MessageArgs(std::wstring source, std::wstring text)
      : source_(std::move(source)), text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override { return copy_out(source_, value); }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    return copy_out(text_, value);
  }

 private:
  std::wstring source_;
  std::wstring text_;
};

class ResourceRequest final : public ComObject<ICoreWebView2WebResourceRequestStub> {
 public:
  explicit ResourceRequest(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(uri_, uri); }
  // Each request made through the double is a GET.
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return copy_out(L"GET", method); }

 private:
  std::wstring uri_;
};

class ResourceArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgsStub> {
 public:
  explicit ResourceArgs(std::wstring uri) : request_(make_com<ResourceRequest>(std::move(uri))) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    // The caller receives a reference of its own and releases it, while this object keeps the
    // request for further calls.
    request_->AddRef();
    *request = request_.get();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    // Holds its own reference, so the response survives after the handler releases the one it
    // created.
    response_ = ComPtr<ICoreWebView2WebResourceResponse>(response);
    return S_OK;
  }
  // Reports a document whatever the address, so a handler can't tell a script from a page by this
  // value.
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    return S_OK;
  }
  ComPtr<ICoreWebView2WebResourceResponse> response_;

 private:
  ComPtr<ResourceRequest> request_;
};

class PermissionArgs final : public ComObject<ICoreWebView2PermissionRequestedEventArgsStub> {
 public:
  PermissionArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind)
      : uri_(std::move(uri)), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* kind) override {
    *kind = kind_;
    return S_OK;
  }
  // Requests count as started by the user, so refusals that depend on a missing user action can't
  // be provoked here.
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* initiated) override {
    *initiated = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) override {
    *state = state_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override {
    state_ = state;
    return S_OK;
  }
  // Stays at the default when no handler decides, which lets a test tell "not answered" from
  // "allowed" or "denied".
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;

 private:
  std::wstring uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
};

class NewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgsStub> {
 public:
  explicit NewWindowArgs(std::wstring uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    *handled = handled_;
    return S_OK;
  }
  BOOL handled_ = FALSE;

 private:
  std::wstring uri_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

FakeResponse::FakeResponse(IStream* content, int status, std::wstring reason, std::wstring headers)
    : status(status),
      reason(std::move(reason)),
      headers(std::move(headers)),
      body(read_stream(content)) {}

FakeController::FakeController(HWND parent, ComPtr<FakeWebView> webview)
    : parent(parent), webview(std::move(webview)) {}

HRESULT FakeController::get_IsVisible(BOOL* is_visible) {
  *is_visible = visible;
  return S_OK;
}
HRESULT FakeController::put_IsVisible(BOOL is_visible) {
  visible = is_visible;
  return S_OK;
}
HRESULT FakeController::get_Bounds(RECT* out) {
  *out = bounds;
  return S_OK;
}
HRESULT FakeController::put_Bounds(RECT in) {
  bounds = in;
  return S_OK;
}
HRESULT FakeController::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) {
  ++focus_moves;
  return S_OK;
}
HRESULT FakeController::NotifyParentWindowPositionChanged() {
  return S_OK;
}
// Only marks the controller as closed. The view stays in place, so a test can still read what it
// recorded.
HRESULT FakeController::Close() {
  closed = true;
  return S_OK;
}
HRESULT FakeController::get_CoreWebView2(ICoreWebView2** out) {
  // After Close the view can no longer be obtained this way, so a host that asks too late gets an
  // error.
  if (closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  // The returned pointer carries its own reference, which the caller has to release.
  webview->AddRef();
  *out = webview.get();
  return S_OK;
}

// ---------------------------------------------------------------------------------------------

FakeWebView::FakeWebView(UiDispatcher post) : post_(std::move(post)) {}

// Counts requests for the ICoreWebView2_4 interface, through which FrameCreated is reached. The
// count rises with the request itself, whatever the lookup then returns.
HRESULT FakeWebView::QueryInterface(REFIID iid, void** out) {
  if (iid == __uuidof(ICoreWebView2_4)) ++frame_subscriptions;
  return ComObject::QueryInterface(iid, out);
}

HRESULT FakeWebView::get_Source(LPWSTR* uri) {
  return copy_out(source, uri);
}

HRESULT FakeWebView::Navigate(LPCWSTR uri) {
  // Goes into the same list as script registration, so tests can check which of the two came
  // first.
  calls.emplace_back("Navigate");
  navigations.emplace_back(uri);
  // The navigation runs later, as the real one does.
  ComPtr<FakeWebView> self(this);
  // The text is copied because the caller's pointer need not outlive this call, and the task holds
  // a reference so the view does. Until the task runs, source keeps the old address.
  std::wstring target(uri);
  post_([self, target] { self->navigate_from_page(target); });
  return S_OK;
}

// Loads a document in the real order of events: the starting handlers may cancel, then the address
// changes, then the content handlers hear of the new page.
NavigationOutcome FakeWebView::navigate_from_page(const std::wstring& uri) {
  auto args = make_com<NavigationArgs>(uri);
  // Goes through a copy of the list, because a handler may add another one and so invalidate
  // iterators into the original.
  for (const auto& handler : std::vector(navigation_handlers_)) handler->Invoke(this, args.get());
  // A cancelled navigation leaves source as it was and raises no content event, so the old page
  // stays current.
  if (args->cancel_ != FALSE) return NavigationOutcome{.cancelled = true};
  // Set before the content handlers run, so get_Source already gives them the new address.
  source = uri;
  auto content = make_com<ContentArgs>();
  for (const auto& handler : std::vector(content_handlers_)) handler->Invoke(this, content.get());
  return NavigationOutcome{};
}

// A frame navigation only reports whether it was cancelled; the top page's address and content
// handlers aren't touched.
NavigationOutcome FakeWebView::navigate_frame_from_page(const std::wstring& uri) {
  auto args = make_com<NavigationArgs>(uri);
  for (const auto& handler : std::vector(frame_navigation_handlers_))
    handler->Invoke(this, args.get());
  return NavigationOutcome{.cancelled = args->cancel_ != FALSE};
}

HRESULT FakeWebView::add_FrameNavigationStarting(
    ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) {
  return keep(frame_navigation_handlers_, handler, token);
}

HRESULT FakeWebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                            EventRegistrationToken* token) {
  return keep(navigation_handlers_, handler, token);
}
HRESULT FakeWebView::add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                        EventRegistrationToken* token) {
  return keep(content_handlers_, handler, token);
}
HRESULT FakeWebView::add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                             EventRegistrationToken* token) {
  return keep(permission_handlers_, handler, token);
}
HRESULT FakeWebView::add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                       EventRegistrationToken* token) {
  // The pointers are checked as for the other events, but the handler isn't stored, since the
  // double raises no process failure.
  if (handler == nullptr || token == nullptr) return E_POINTER;
  token->value = 1;
  return S_OK;
}
HRESULT FakeWebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                            EventRegistrationToken* token) {
  return keep(message_handlers_, handler, token);
}
HRESULT FakeWebView::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                            EventRegistrationToken* token) {
  return keep(window_handlers_, handler, token);
}
HRESULT FakeWebView::add_WebResourceRequested(
    ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token) {
  return keep(resource_handlers_, handler, token);
}
HRESULT FakeWebView::AddWebResourceRequestedFilter(
    const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  // Filters are only recorded. request_resource raises its event for whatever address it is given,
  // so a test of the filters has to look at this list.
  resource_filters.emplace_back(uri, context);
  return S_OK;
}

HRESULT FakeWebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  calls.emplace_back("AddScriptToExecuteOnDocumentCreated");
  // The script is kept as text and not run, so tests compare its contents.
  document_scripts.emplace_back(script);
  if (handler != nullptr) {
    // Holds the handler until the posted task runs, as the caller may release it right after this
    // returns. Here too the completion comes later, never inside the call.
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> held(handler);
    post_([held] { held->Invoke(S_OK, L"script-1"); });
  }
  return S_OK;
}

HRESULT FakeWebView::ExecuteScript(LPCWSTR script,
                                   ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  executed_scripts.emplace_back(script);
  if (handler != nullptr) {
    ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> held(handler);
    // The result is the JSON text "null", whatever the script was, because nothing is executed.
    post_([held] { held->Invoke(S_OK, L"null"); });
  }
  return S_OK;
}

HRESULT FakeWebView::PostWebMessageAsString(LPCWSTR message) {
  posted_messages.emplace_back(message);
  return S_OK;
}

// Hands the message to the handlers before returning. Replies the host posts later need the queue
// drained before posted_messages shows them.
void FakeWebView::post_from_page(const std::wstring& from, const std::wstring& text) {
  auto args = make_com<MessageArgs>(from, text);
  for (const auto& handler : std::vector(message_handlers_)) handler->Invoke(this, args.get());
}

void FakeWebView::post_from_frame(const std::wstring&, const std::wstring&) {
  // Frames have channels of their own (ICoreWebView2Frame::add_WebMessageReceived), reached
  // through FrameCreated; the double counts such subscriptions, and there is nobody else to tell.
}

ComPtr<FakeResponse> FakeWebView::request_resource(const std::wstring& uri) {
  auto args = make_com<ResourceArgs>(uri);
  for (const auto& handler : std::vector(resource_handlers_)) handler->Invoke(this, args.get());
  // An empty result means that no handler supplied a response.
  if (!args->response_) return {};
  // The cast holds because the host's responses are made by
  // FakeEnvironment::CreateWebResourceResponse, which creates this type.
  return ComPtr<FakeResponse>(static_cast<FakeResponse*>(args->response_.get()));
}

COREWEBVIEW2_PERMISSION_STATE FakeWebView::request_permission(const std::wstring& uri,
                                                              COREWEBVIEW2_PERMISSION_KIND kind) {
  auto args = make_com<PermissionArgs>(uri, kind);
  for (const auto& handler : std::vector(permission_handlers_)) handler->Invoke(this, args.get());
  return args->state_;
}

bool FakeWebView::request_new_window(const std::wstring& uri) {
  auto args = make_com<NewWindowArgs>(uri);
  for (const auto& handler : std::vector(window_handlers_)) handler->Invoke(this, args.get());
  // False means that no handler claimed the request, in which case a real browser would open a
  // window of its own.
  return args->handled_ != FALSE;
}

// ---------------------------------------------------------------------------------------------

FakeEnvironment::FakeEnvironment(UiDispatcher post) : post_(std::move(post)) {}

HRESULT FakeEnvironment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> held(handler);
  if (controller_failure) {
    // Copied by value, so changing controller_failure before the task runs doesn't alter this
    // outcome. The call itself still returns S_OK, and the failure arrives through the handler.
    const HRESULT failure = *controller_failure;
    post_([held, failure] { held->Invoke(failure, nullptr); });
    return S_OK;
  }
  auto webview = make_com<FakeWebView>(post_);
  webview->environment = ComPtr<ICoreWebView2Environment>(this);
  auto controller = make_com<FakeController>(parent, webview);
  // Entered before the completion is posted, so a test can find the controller even while the host
  // is still waiting for it. A second controller for the same window replaces the first.
  controllers[parent] = controller;
  post_([held, controller] { held->Invoke(S_OK, controller.get()); });
  return S_OK;
}

HRESULT FakeEnvironment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                                   LPCWSTR headers,
                                                   ICoreWebView2WebResourceResponse** response) {
  if (response == nullptr) return E_POINTER;
  // The constructor reads the whole stream here, so the body is fixed now and later changes to the
  // stream don't matter. A null reason or null headers become empty text.
  auto made = make_com<FakeResponse>(content, status, reason != nullptr ? reason : L"",
                                     headers != nullptr ? headers : L"");
  // This reference is for the caller; the local one ends with the function.
  made->AddRef();
  *response = made.get();
  return S_OK;
}

// ---------------------------------------------------------------------------------------------

FakeWebView2::FakeWebView2() {
  // The environment, controllers and views made later post through this queue's dispatcher.
  auto queue = UiTaskQueue::create();
  if (queue) queue_ = std::move(*queue);
}

// Selects how the next environments fail: synchronous makes the factory call itself return the
// code without calling the handler, otherwise it returns S_OK and the handler receives the code
// later.
void FakeWebView2::fail_with(HRESULT failure, bool synchronous) {
  failure_ = std::make_pair(failure, synchronous);
}

EnvironmentFactory FakeWebView2::factory() {
  // The function refers to this object, so it mustn't be called after the object is gone.
  return [this](PCWSTR browser_folder, PCWSTR user_data_folder,
                ICoreWebView2EnvironmentOptions* options,
                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) -> HRESULT {
    EnvironmentRequest asked;
    asked.browser_folder_given = browser_folder != nullptr;
    asked.user_data_folder = user_data_folder != nullptr ? user_data_folder : L"";
    if (options != nullptr) {
      LPWSTR version = nullptr;
      // The getter allocates the text, so it is copied and then released here.
      if (SUCCEEDED(options->get_TargetCompatibleBrowserVersion(&version)) && version != nullptr) {
        asked.target_version = version;
        CoTaskMemFree(version);
      }
      // Options without this interface give an empty pointer, and the recorded scheme list then
      // stays empty.
      ComPtr<ICoreWebView2EnvironmentOptions4> schemes =
          ComPtr<ICoreWebView2EnvironmentOptions>(options).as<ICoreWebView2EnvironmentOptions4>();
      UINT32 count = 0;
      ICoreWebView2CustomSchemeRegistration** list = nullptr;
      if (schemes && SUCCEEDED(schemes->GetCustomSchemeRegistrations(&count, &list))) {
        for (UINT32 i = 0; i < count; ++i) {
          // The list already carries a reference for each entry. Adopting takes it over without
          // adding one, and it is released at the end of each round.
          auto registration = ComPtr<ICoreWebView2CustomSchemeRegistration>::adopt(list[i]);
          EnvironmentRequest::Scheme scheme;
          LPWSTR name = nullptr;
          registration->get_SchemeName(&name);
          scheme.name = name != nullptr ? name : L"";
          CoTaskMemFree(name);
          BOOL flag = FALSE;
          registration->get_TreatAsSecure(&flag);
          scheme.secure = flag != FALSE;
          registration->get_HasAuthorityComponent(&flag);
          scheme.authority = flag != FALSE;
          UINT32 origins = 0;
          LPWSTR* allowed = nullptr;
          if (SUCCEEDED(registration->GetAllowedOrigins(&origins, &allowed))) {
            // Each origin and the array holding them are separate allocations, so two origins mean
            // three releases.
            for (UINT32 j = 0; j < origins; ++j) {
              scheme.allowed_origins.emplace_back(allowed[j]);
              CoTaskMemFree(allowed[j]);
            }
            CoTaskMemFree(allowed);
          }
          asked.schemes.push_back(std::move(scheme));
        }
        // Frees the array only; its entries were released in the loop.
        CoTaskMemFree(list);
      }
    }
    // Recorded before any failure is applied, so tests can inspect the request even when creation
    // fails.
    request = std::move(asked);
    if (failure_ && failure_->second) return failure_->first;
    ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> held(completed);
    if (failure_) {
      const HRESULT failure = failure_->first;
      queue_->dispatcher()([held, failure] { held->Invoke(failure, nullptr); });
      return S_OK;
    }
    environment = make_com<FakeEnvironment>(queue_->dispatcher());
    // The task's own reference keeps this environment alive even if another factory call replaces
    // the member first.
    ComPtr<FakeEnvironment> made = environment;
    queue_->dispatcher()([held, made] { held->Invoke(S_OK, made.get()); });
    return S_OK;
  };
}

// Null until the window has a controller. The pointer is borrowed from the controller, so callers
// don't release it.
FakeWebView* FakeWebView2::webview(HWND hwnd) const {
  FakeController* found = controller(hwnd);
  return found != nullptr ? found->webview.get() : nullptr;
}

// Looks only in the latest environment; windows of an earlier one are no longer found.
FakeController* FakeWebView2::controller(HWND hwnd) const {
  if (!environment) return nullptr;
  auto it = environment->controllers.find(hwnd);
  return it == environment->controllers.end() ? nullptr : it->second.get();
}

}  // namespace orvane::runtime::windows::testing
