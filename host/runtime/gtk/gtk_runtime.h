// The Linux backend of the runtime: GTK 3 windows, one WebKitGTK 4.1 webview in each, an
// Ayatana AppIndicator for the tray. All of it runs on the thread that calls start()/run().
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/gtk/gobject_ptr.h"
#include "runtime/webview_runtime.h"

namespace orvane::runtime::gtk {

class GtkRuntime;

class GtkWebWindow final : public Window {
 public:
  GtkWebWindow(GtkRuntime& runtime, const WindowSettings& settings, PageId first_page);
  ~GtkWebWindow() override;
  GtkWebWindow(const GtkWebWindow&) = delete;
  GtkWebWindow& operator=(const GtkWebWindow&) = delete;
  GtkWebWindow(GtkWebWindow&&) = delete;
  GtkWebWindow& operator=(GtkWebWindow&&) = delete;

  [[nodiscard]] const std::string& label() const override { return label_; }
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> set_focus() override;
  Result<void> set_always_on_top(bool on_top) override;
  Result<void> request_user_attention(AttentionLevel level) override;
  [[nodiscard]] Result<WindowState> state() const override;

  [[nodiscard]] PageId page() const { return page_; }
  [[nodiscard]] GtkWindow* native() const { return window_; }
  [[nodiscard]] WebKitWebView* webview() const { return webview_; }

 private:
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_focus_out(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                              gpointer self);
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);

  GtkRuntime& runtime_;
  std::string label_;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWindow* window_ = nullptr;       // owned by GTK's toplevel list; destroyed by us
  WebKitWebView* webview_ = nullptr;  // owned by window_
  void take_focus();

  PageId page_ = 0;
  bool always_on_top_ = false;
  bool focus_on_show_ = false;  // set_focus() came while the window was hidden
};

class GtkRuntime final : public WebviewRuntime {
 public:
  GtkRuntime();
  ~GtkRuntime() override;
  GtkRuntime(const GtkRuntime&) = delete;
  GtkRuntime& operator=(const GtkRuntime&) = delete;
  GtkRuntime(GtkRuntime&&) = delete;
  GtkRuntime& operator=(GtkRuntime&&) = delete;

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
  // or the named one); answers its value as JSON.
  void evaluate(std::string_view label, const std::string& function_body,
                std::function<void(Result<Json>)> done, const std::string& world = {});
  // Chooses a tray menu item as a click would.
  Result<void> activate_tray_item(std::string_view item_id);
  [[nodiscard]] bool exit_requested() const { return exit_status_.has_value(); }
  // The script world of the relay, the only one with the message channel, for the same tests.
  static const char* bridge_world();

 private:
  friend class GtkWebWindow;

  // WebviewRuntime
  [[nodiscard]] std::optional<PageId> page_of(std::string_view window_label) const override;
  void run_in_page(PageId page, const std::string& script) override;

  // The router's cheap check of a message that is still a JavaScript string.
  [[nodiscard]] Result<void> screen_message(JSCValue* text) const;
  void dispatch_message(GtkWebWindow& window, std::string_view text,
                        WebKitScriptMessageReply* reply, JSCContext* context);
  void close_requested(GtkWebWindow& window);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  void answer_scheme_request(WebKitURISchemeRequest* request);

  RunSettings settings_;
  GObjectPtr<WebKitWebContext> context_;
  std::map<std::string, std::unique_ptr<GtkWebWindow>, std::less<>> windows_;
  std::string relay_script_;
  std::vector<std::string> script_hashes_;
  std::optional<int> exit_status_;
  bool looping_ = false;

  GObjectPtr<GObject> tray_;                      // the AppIndicator
  GObjectPtr<GtkWidget> menu_;                    // its menu
  std::map<std::string, GtkWidget*> tray_items_;  // owned by menu_
  TrayMenuHandler tray_handler_;
};

}  // namespace orvane::runtime::gtk
