// A labelled window: a native window holding its WebView2 controller, with the page's scripts,
// the channel's checks and the window's state.
#include "runtime/url.h"
#include "runtime/windows/com_object.h"
#include "runtime/windows/system_error.h"
#include "runtime/windows/webview2_relay_source.h"
#include "runtime/windows/webview2_runtime.h"
#include "runtime/windows/webview2_support.h"

namespace orvane::runtime::windows {

// ---------------------------------------------------------------------------------------------
// Windows

WebView2Window::WebView2Window(WebView2Runtime& runtime, std::string label, PageId first_page)
    : runtime_(runtime), label_(std::move(label)), page_(first_page) {}

WebView2Window::~WebView2Window() {
  detach();
}

void WebView2Window::detach() {
  if (controller_) controller_->Close();
  webview_.reset();
  controller_.reset();
}

Result<void> WebView2Window::attach(ICoreWebView2Controller* controller, const std::string& url) {
  controller_ = ComPtr<ICoreWebView2Controller>(controller);
  if (FAILED(controller_->get_CoreWebView2(webview_.put())) || !webview_)
    return fail("the webview of window " + label_ + " is missing");
  controller_->put_Bounds(frame_->client_rect());
  controller_->put_IsVisible(IsWindowVisible(frame_->handle()) != FALSE ? TRUE : FALSE);

  WebView2Runtime& runtime = runtime_;
  WebView2Window* self = this;
  EventRegistrationToken token{};
  for (const std::wstring& script : runtime.page_scripts_) {
    const HRESULT added = webview_->AddScriptToExecuteOnDocumentCreated(script.c_str(), nullptr);
    if (FAILED(added))
      return fail("cannot add the bridge to window " + label_ + ": " + hresult_text(added));
  }

  webview_->add_NavigationStarting(
      make_handler<ICoreWebView2NavigationStartingEventHandler>(
          [&runtime](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            runtime.on_navigation(args);
            return S_OK;
          })
          .get(),
      &token);
  // Frames: the same origins as the top frame. A frame never gets the channel (the relay runs in
  // the top frame only, and the host listens to no frame), and it shows no foreign page either.
  webview_->add_FrameNavigationStarting(
      make_handler<ICoreWebView2NavigationStartingEventHandler>(
          [&runtime](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            runtime.on_frame_navigation(args);
            return S_OK;
          })
          .get(),
      &token);
  webview_->add_ContentLoading(
      make_handler<ICoreWebView2ContentLoadingEventHandler>(
          [&runtime, self](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
            // A new document: the page before it is gone, with its listeners and requests.
            runtime.replace_page(*self);
            return S_OK;
          })
          .get(),
      &token);
  webview_->add_ProcessFailed(
      make_handler<ICoreWebView2ProcessFailedEventHandler>(
          [&runtime, self](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            if (SUCCEEDED(args->get_ProcessFailedKind(&kind)) &&
                kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED)
              runtime.replace_page(*self);
            return S_OK;
          })
          .get(),
      &token);
  // The top-level document's messages only: frames post to ICoreWebView2Frame, which the host
  // never listens to.
  webview_->add_WebMessageReceived(
      make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
          [&runtime, self](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            runtime.on_web_message(*self, args);
            return S_OK;
          })
          .get(),
      &token);
  webview_->add_WebResourceRequested(
      make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
          [&runtime](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            runtime.on_resource(args);
            return S_OK;
          })
          .get(),
      &token);
  webview_->AddWebResourceRequestedFilter(WebView2Runtime::kLocalFilter,
                                          COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  webview_->add_PermissionRequested(
      make_handler<ICoreWebView2PermissionRequestedEventHandler>(
          [&runtime, self](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
            runtime.on_permission(*self, args);
            return S_OK;
          })
          .get(),
      &token);
  webview_->add_NewWindowRequested(
      make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
          [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            // Handled without a new webview: window.open answers null, nothing opens.
            args->put_Handled(TRUE);
            return S_OK;
          })
          .get(),
      &token);

  const HRESULT navigated = webview_->Navigate(widen(url).c_str());
  if (FAILED(navigated))
    return fail("window " + label_ + " cannot open " + url + ": " + hresult_text(navigated));
  return success();
}

Result<void> WebView2Window::show() {
  frame_->show();
  // A hidden page is throttled; shown again, it runs at full speed.
  if (controller_) controller_->put_IsVisible(TRUE);
  return success();
}

Result<void> WebView2Window::hide() {
  frame_->hide();
  if (controller_) controller_->put_IsVisible(FALSE);
  return success();
}

Result<void> WebView2Window::set_focus() {
  frame_->set_focus();
  return success();
}

Result<void> WebView2Window::set_always_on_top(bool on_top) {
  return frame_->set_always_on_top(on_top);
}

Result<void> WebView2Window::request_user_attention(AttentionLevel level) {
  return frame_->request_attention(level);
}

Result<WindowState> WebView2Window::state() const {
  WindowState state = frame_->state();
  if (webview_) state.url = read_text(webview_.get(), &ICoreWebView2::get_Source);
  return state;
}

}  // namespace orvane::runtime::windows
