// The Linux backend of the runtime: Qt Widgets windows, one Qt WebEngine view in each, a
// QSystemTrayIcon for the tray. All of it runs on the thread that calls start()/run().
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ipc.h"
#include "runtime/runtime.h"
#include "runtime/webview_runtime.h"

class QApplication;
class QIcon;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace orvane::runtime::qt {

class QtRuntime;
class HostWindow;
class WebPage;
class Channel;
class LocalSchemeHandler;
class DesktopNotifications;

class QtWebWindow final : public Window {
 public:
  QtWebWindow(QtRuntime& runtime, const WindowSettings& settings, PageId first_page);
  ~QtWebWindow() override;
  QtWebWindow(const QtWebWindow&) = delete;
  QtWebWindow& operator=(const QtWebWindow&) = delete;
  QtWebWindow(QtWebWindow&&) = delete;
  QtWebWindow& operator=(QtWebWindow&&) = delete;

  [[nodiscard]] const std::string& label() const override { return label_; }
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> set_focus() override;
  Result<void> set_always_on_top(bool on_top) override;
  Result<void> request_user_attention(AttentionLevel level) override;
  [[nodiscard]] Result<WindowState> state() const override;

  [[nodiscard]] PageId page() const { return page_; }
  // The top-level widget the window system knows, and the view inside it.
  [[nodiscard]] QWidget* native() const;
  [[nodiscard]] QWebEngineView* view() const { return view_; }
  [[nodiscard]] WebPage* web_page() const { return page_object_; }
  // Loads `url` as the host (not the page) asks: never refused by the navigation rule.
  void load(const std::string& url);
  // Whether the page is still loading (from the start of a navigation to its end).
  [[nodiscard]] bool loading() const { return loading_; }

 private:
  friend class HostWindow;
  friend class WebPage;
  friend class QtRuntime;
  friend class Channel;

  void take_focus();
  void focus_lost();
  void set_urgency(bool urgent);

  QtRuntime& runtime_;
  std::string label_;
  std::unique_ptr<HostWindow> window_;
  QWebEngineView* view_ = nullptr;  // owned by window_
  WebPage* page_object_ = nullptr;  // owned by window_
  Channel* channel_ = nullptr;      // owned by window_
  PageId page_ = 0;
  bool always_on_top_ = false;
  bool focus_on_show_ = false;  // set_focus() came while the window was hidden
  bool urgent_ = false;
  bool loading_ = false;
};

class QtRuntime final : public WebviewRuntime {
 public:
  QtRuntime();
  ~QtRuntime() override;
  QtRuntime(const QtRuntime&) = delete;
  QtRuntime& operator=(const QtRuntime&) = delete;
  QtRuntime(QtRuntime&&) = delete;
  QtRuntime& operator=(QtRuntime&&) = delete;

  // Runtime
  UiDispatcher ui_dispatcher() override;
  Result<void> create_tray(const TraySettings& settings, TrayMenuHandler on_menu) override;
  Result<int> run(const RunSettings& settings, SetupStep setup) override;

  // AppHandle
  Window* find_window(std::string_view label) override;
  Result<Window*> create_window(const WindowSettings& settings) override;
  void exit(int status) override;

  // The first half of run(): opens the display and creates the configured windows, without
  // entering the event loop. Window tests drive the loop themselves.
  Result<void> start(const RunSettings& settings);

  // Evaluates the body of an async function in a window's page (in the page's own script world,
  // or the numbered one); answers its value as JSON.
  void evaluate(std::string_view label, const std::string& function_body,
                std::function<void(Result<Json>)> done, std::uint32_t world = 0);
  // Chooses a tray menu item as a click would.
  Result<void> activate_tray_item(std::string_view item_id);
  // Shows what is unread where the desktop shows the program: the main window's title, the
  // tray's tooltip, and a dot on the tray's icon while `dot` holds.
  void show_unread(const std::string& title, const std::string& tooltip, bool dot);
  [[nodiscard]] bool exit_requested() const { return exit_status_.has_value(); }
  // The script world of the relay, the only one with the message channel, for the same tests.
  static std::uint32_t bridge_world();
  // The tray's menu, for tests that read what the session bus exports; null while the icon
  // waits for the desktop's tray.
  [[nodiscard]] QSystemTrayIcon* tray() const { return tray_.get(); }
  // Called before create_tray by a start at login, which may come before the desktop's panel:
  // then the icon waits for a tray (a StatusNotifierItem watcher with a host, or an XEmbed tray
  // manager), for at most `cap`. Qt decides once per run how it shows an icon, when the first
  // is made, and one made too early goes to an XEmbed tray that such desktops do not show.
  void wait_for_desktop_tray(std::chrono::milliseconds cap) { tray_wait_ = cap; }

 private:
  friend class QtWebWindow;
  friend class WebPage;
  friend class Channel;
  friend class LocalSchemeHandler;
  friend class HostWindow;

  // WebviewRuntime
  [[nodiscard]] std::optional<PageId> page_of(std::string_view window_label) const override;
  void run_in_page(PageId page, const std::string& script) override;

  void receive(QtWebWindow& window, const std::string& id, std::string_view message);
  void close_requested(QtWebWindow& window);
  [[nodiscard]] bool permitted_origin(const std::string& url) const;
  // The window that may use the microphone and notifications: the first one configured.
  [[nodiscard]] const std::string& main_label() const;
  void show_main_window();

  RunSettings settings_;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<LocalSchemeHandler> scheme_handler_;
  std::unique_ptr<DesktopNotifications> notifications_;
  std::map<std::string, std::unique_ptr<QtWebWindow>, std::less<>> windows_;
  std::string relay_script_;
  std::optional<int> exit_status_;
  bool looping_ = false;

  // Pending evaluations, answered through the page's console with the run's tag.
  std::string eval_tag_;
  std::uint64_t next_eval_ = 1;
  std::map<std::uint64_t, std::function<void(Result<Json>)>> evaluations_;

  // Makes the icon once the desktop has a tray or the wait is over.
  void make_tray_icon();
  void apply_tray_unread();

  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<QIcon> tray_icon_;  // without the unread dot
  TrayMenuHandler tray_handler_;
  std::chrono::milliseconds tray_wait_{0};
  std::unique_ptr<QTimer> tray_poll_;
  // What the icon shows of the unread count, kept for an icon made later.
  QString tray_tooltip_;
  bool tray_dot_ = false;
};

}  // namespace orvane::runtime::qt
