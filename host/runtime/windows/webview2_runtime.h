// The Windows backend of the runtime: Win32 windows with one WebView2 controller in each, a
// notification-area icon for the tray. Everything runs on the thread that calls start()/run(),
// a single-threaded COM apartment whose message loop delivers WebView2's completions and events.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ipc.h"
#include "runtime/runtime.h"
#include "runtime/webview_runtime.h"
#include "runtime/windows/com_ptr.h"
#include "runtime/windows/icon.h"
#include "runtime/windows/native_window.h"
#include "runtime/windows/tray_icon.h"
#include "runtime/windows/ui_task_queue.h"
#include "runtime/windows/webview2_loader.h"
#include "runtime/windows/webview2_sdk.h"

namespace orvane::runtime::windows {

class WebView2Runtime;

class WebView2Window final : public Window {
 public:
  WebView2Window(WebView2Runtime& runtime, std::string label, PageId first_page);
  ~WebView2Window() override;
  WebView2Window(const WebView2Window&) = delete;
  WebView2Window& operator=(const WebView2Window&) = delete;
  WebView2Window(WebView2Window&&) = delete;
  WebView2Window& operator=(WebView2Window&&) = delete;

  [[nodiscard]] const std::string& label() const override { return label_; }
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> set_focus() override;
  Result<void> set_always_on_top(bool on_top) override;
  Result<void> request_user_attention(AttentionLevel level) override;
  [[nodiscard]] Result<WindowState> state() const override;

  [[nodiscard]] PageId page() const { return page_; }
  [[nodiscard]] HWND handle() const { return frame_ ? frame_->handle() : nullptr; }
  [[nodiscard]] ICoreWebView2* webview() const { return webview_.get(); }
  [[nodiscard]] ICoreWebView2Controller* controller() const { return controller_.get(); }
  // The controller's creation failed: why.
  [[nodiscard]] const std::optional<std::string>& failure() const { return failure_; }

 private:
  friend class WebView2Runtime;
  Result<void> attach(ICoreWebView2Controller* controller, const std::string& url);
  void detach();

  WebView2Runtime& runtime_;
  std::string label_;
  std::unique_ptr<NativeWindow> frame_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  PageId page_ = 0;
  std::optional<std::string> failure_;
};

class WebView2Runtime final : public WebviewRuntime {
 public:
  // How the environment is made: the real loader in the program, a double in tests. Called once,
  // by start().
  using EnvironmentSource = std::function<Result<EnvironmentFactory>()>;

  explicit WebView2Runtime(EnvironmentSource environment);
  ~WebView2Runtime() override;
  WebView2Runtime(const WebView2Runtime&) = delete;
  WebView2Runtime& operator=(const WebView2Runtime&) = delete;
  WebView2Runtime(WebView2Runtime&&) = delete;
  WebView2Runtime& operator=(WebView2Runtime&&) = delete;

  // Runtime
  UiDispatcher ui_dispatcher() override;
  Result<void> create_tray(const TraySettings& settings, TrayMenuHandler on_menu) override;
  Result<int> run(const RunSettings& settings, SetupStep setup) override;

  // AppHandle
  Window* find_window(std::string_view label) override;
  Result<Window*> create_window(const WindowSettings& settings) override;
  void exit(int status) override;

  // The first half of run(): the environment and the configured windows with their webviews,
  // without entering the message loop. Tests drive the loop themselves.
  Result<void> start(const RunSettings& settings);
  // The message loop until exit() (or WM_QUIT); answers the status.
  int loop();

  // Chooses a tray menu item as a click would.
  Result<void> activate_tray_item(std::string_view item_id);
  // Where the desktop shows the program: the main window's title, the tray's tooltip, and a dot
  // on the tray's image while anything is unread.
  void show_unread(const std::string& title, const std::string& tooltip, bool dot);
  [[nodiscard]] const TrayIcon* tray() const { return tray_.get(); }
  [[nodiscard]] bool exit_requested() const { return exit_status_.has_value(); }

  // What the environment is asked for the local origin.
  static constexpr const wchar_t* kLocalFilter = L"orvane://localhost/*";

 private:
  friend class WebView2Window;

  // WebviewRuntime
  [[nodiscard]] std::optional<PageId> page_of(std::string_view window_label) const override;
  void run_in_page(PageId page, const std::string& script) override;

  Result<void> pump_until(const std::function<bool()>& done);
  void close_requested(WebView2Window& window);
  void destroy_window(const std::string& label);
  void replace_page(WebView2Window& window);
  void on_web_message(WebView2Window& window, ICoreWebView2WebMessageReceivedEventArgs* args);
  void on_resource(ICoreWebView2WebResourceRequestedEventArgs* args);
  void on_navigation(ICoreWebView2NavigationStartingEventArgs* args);
  void on_frame_navigation(ICoreWebView2NavigationStartingEventArgs* args);
  void on_permission(const WebView2Window& window, ICoreWebView2PermissionRequestedEventArgs* args);
  [[nodiscard]] bool permitted_origin(std::string_view url) const;

  EnvironmentSource environment_source_;
  ComPtr<ICoreWebView2Environment> environment_;
  RunSettings settings_;
  std::unique_ptr<UiTaskQueue> tasks_;
  std::map<std::string, std::unique_ptr<WebView2Window>, std::less<>> windows_;
  std::string main_label_;
  std::vector<std::wstring> page_scripts_;  // the bridge and the relay, in that order
  std::vector<std::string> script_hashes_;
  std::optional<int> exit_status_;
  bool com_initialised_ = false;
  IconHandle icon_;
  IconHandle marked_icon_;  // the application icon with the unread dot
  std::string tray_tooltip_;
  bool tray_dot_ = false;

  std::unique_ptr<TrayIcon> tray_;
  TrayMenuHandler tray_handler_;
};

}  // namespace orvane::runtime::windows
