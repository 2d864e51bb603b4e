// A double of the WebView2 environment, controllers and webviews, for testing the backend under
// Wine (which cannot run Edge's engine). It implements the methods the backend calls, records
// what it was asked, answers everything else with E_NOTIMPL (the newer _N interfaces with
// E_NOINTERFACE), and delivers completions asynchronously through the message loop, as the
// real runtime does. Tests play the page's side through it: navigations, messages, resource
// and permission requests, new windows.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/windows/com_object.h"
#include "runtime/windows/ui_task_queue.h"
#include "runtime/windows/webview2_loader.h"
#include "windows/webview2_stubs.h"

namespace orvane::runtime::windows::testing {

class FakeWebView;

// A response the backend made with CreateWebResourceResponse.
class FakeResponse final : public ComObject<ICoreWebView2WebResourceResponseStub> {
 public:
  FakeResponse(IStream* content, int status, std::wstring reason, std::wstring headers);
  int status;
  std::wstring reason;
  std::wstring headers;  // CRLF-joined "Name: value" lines
  std::string body;      // what the stream held
};

class FakeController final : public ComObject<ICoreWebView2ControllerStub> {
 public:
  FakeController(HWND parent, ComPtr<FakeWebView> webview);
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webview) override;

  HWND parent;
  ComPtr<FakeWebView> webview;
  BOOL visible = TRUE;
  RECT bounds{};
  int focus_moves = 0;
  bool closed = false;
};

// What a page sees of a navigation: whether the backend let it through.
struct NavigationOutcome {
  bool cancelled = false;
};

class FakeWebView final : public ComObject<ICoreWebView2Stub> {
 public:
  explicit FakeWebView(UiDispatcher post);

  // Counts requests for ICoreWebView2_4, the interface through which frames (and their message
  // channels) are reached; the double implements none of the newer interfaces.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;

  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                               EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE
  add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                          EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR message) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
      ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE
  add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                           EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
      const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;

  // The page's side. Each runs the backend's handler now and answers what it did.
  NavigationOutcome navigate_from_page(const std::wstring& uri);
  // A frame of the page navigates: FrameNavigationStarting only, and no new top-level document.
  NavigationOutcome navigate_frame_from_page(const std::wstring& uri);
  // A message the top-level document at `source` posts.
  void post_from_page(const std::wstring& source, const std::wstring& text);
  // A message posted by a frame: WebView2 raises it on that frame's ICoreWebView2Frame only, and
  // the backend subscribes to no frame; the double hands it to whoever subscribed to frames.
  void post_from_frame(const std::wstring& frame_source, const std::wstring& text);
  // The response the backend put for a request, or nothing.
  ComPtr<FakeResponse> request_resource(const std::wstring& uri);
  COREWEBVIEW2_PERMISSION_STATE request_permission(const std::wstring& uri,
                                                   COREWEBVIEW2_PERMISSION_KIND kind);
  // Whether the backend handled the request (so that no window opens).
  bool request_new_window(const std::wstring& uri);

  std::wstring source;
  std::vector<std::wstring> navigations;       // what Navigate was asked, in order
  std::vector<std::wstring> document_scripts;  // AddScriptToExecuteOnDocumentCreated, in order
  std::vector<std::wstring> executed_scripts;
  std::vector<std::wstring> posted_messages;
  std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> resource_filters;
  std::vector<std::string> calls;  // method names in call order
  int frame_subscriptions = 0;     // asked for the frames interface
  ComPtr<ICoreWebView2Environment> environment;

 private:
  UiDispatcher post_;
  std::vector<ComPtr<ICoreWebView2NavigationStartingEventHandler>> navigation_handlers_;
  std::vector<ComPtr<ICoreWebView2NavigationStartingEventHandler>> frame_navigation_handlers_;
  std::vector<ComPtr<ICoreWebView2ContentLoadingEventHandler>> content_handlers_;
  std::vector<ComPtr<ICoreWebView2PermissionRequestedEventHandler>> permission_handlers_;
  std::vector<ComPtr<ICoreWebView2WebMessageReceivedEventHandler>> message_handlers_;
  std::vector<ComPtr<ICoreWebView2NewWindowRequestedEventHandler>> window_handlers_;
  std::vector<ComPtr<ICoreWebView2WebResourceRequestedEventHandler>> resource_handlers_;
};

class FakeEnvironment final : public ComObject<ICoreWebView2EnvironmentStub> {
 public:
  explicit FakeEnvironment(UiDispatcher post);
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override;

  // The controllers made so far, by parent window.
  std::map<HWND, ComPtr<FakeController>> controllers;
  // When set, controller creation completes with this failure.
  std::optional<HRESULT> controller_failure;

 private:
  UiDispatcher post_;
};

// What the backend asked of the environment factory.
struct EnvironmentRequest {
  std::wstring user_data_folder;
  bool browser_folder_given = false;
  struct Scheme {
    std::wstring name;
    bool secure = false;
    bool authority = false;
    std::vector<std::wstring> allowed_origins;
  };
  std::vector<Scheme> schemes;
  std::wstring target_version;
};

// The environment factory over the double. Create on the UI thread.
class FakeWebView2 {
 public:
  FakeWebView2();
  // Completes with this failure instead of an environment; `synchronous` fails the call itself.
  void fail_with(HRESULT failure, bool synchronous);
  [[nodiscard]] EnvironmentFactory factory();

  std::optional<EnvironmentRequest> request;
  ComPtr<FakeEnvironment> environment;
  // The webview of the window whose frame is `hwnd`.
  [[nodiscard]] FakeWebView* webview(HWND hwnd) const;
  [[nodiscard]] FakeController* controller(HWND hwnd) const;

 private:
  std::unique_ptr<UiTaskQueue> queue_;
  std::optional<std::pair<HRESULT, bool>> failure_;
};

}  // namespace orvane::runtime::windows::testing
