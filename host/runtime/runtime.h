// Our desktop webview layer, as the rest of the host sees it. Each platform supplies a backend
// (runtime/gtk on Linux); nothing in this header depends on one. What backends share beyond this
// interface is in runtime/webview_runtime.h.
//
// Thread rules: every method here is called on the UI thread, except UiDispatcher, which any
// thread may call to hand work to the UI thread. Command handlers, the close rule, page
// observers, the set-up step and tray menu handlers are all called on the UI thread.
//
// Lifetime: the runtime owns its windows. A Window* stays valid until that window is destroyed,
// which only happens when the close rule lets a close through; callers look windows up by label
// when they need them instead of keeping pointers across turns of the event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "runtime/ipc.h"
#include "runtime/permissions.h"

namespace orvane::assets {
class AssetServer;
}

namespace orvane::runtime {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct WindowSettings {
  std::string label;
  std::string url;
  std::string title;
  Size inner_size;
  std::optional<Size> min_inner_size;
  bool resizable = true;
  bool visible = true;
  bool focused = true;
  bool skip_taskbar = false;
  bool always_on_top = false;
};

// What a window looks like right now, as the window system reports it.
struct WindowState {
  std::string title;
  std::string url;
  Size inner_size;
  bool visible = false;
  bool focused = false;
  bool always_on_top = false;
  bool resizable = false;
  bool attention_requested = false;
};

enum class AttentionLevel { informational, critical };

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  Window(Window&&) = delete;
  Window& operator=(Window&&) = delete;
  virtual ~Window() = default;

  [[nodiscard]] virtual const std::string& label() const = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> hide() = 0;
  // Gives the window the input focus. A hidden window is not shown by this; it takes the focus
  // when it is next shown.
  virtual Result<void> set_focus() = 0;
  virtual Result<void> set_always_on_top(bool on_top) = 0;
  virtual Result<void> request_user_attention(AttentionLevel level) = 0;
  [[nodiscard]] virtual Result<WindowState> state() const = 0;
};

// What commands, the close rule and the tray handler may do with the application.
class AppHandle {
 public:
  AppHandle() = default;
  AppHandle(const AppHandle&) = delete;
  AppHandle& operator=(const AppHandle&) = delete;
  AppHandle(AppHandle&&) = delete;
  AppHandle& operator=(AppHandle&&) = delete;
  virtual ~AppHandle() = default;

  // nullptr when no window has that label.
  virtual Window* find_window(std::string_view label) = 0;
  // Fails when the label is taken or the window system refuses.
  virtual Result<Window*> create_window(const WindowSettings& settings) = 0;
  // Delivers an event to every page of every window that listens to its name.
  virtual Result<void> emit(std::string_view event, const Json& payload) = 0;
  // The same, limited to the pages of one window.
  virtual Result<void> emit_to(std::string_view window_label, std::string_view event,
                               const Json& payload) = 0;
  // Ends the event loop; run() then answers `status`.
  virtual void exit(int status) = 0;
};

struct TrayMenuItem {
  std::string id;
  std::string text;
};

struct TraySettings {
  std::string id;
  std::vector<TrayMenuItem> menu;  // in display order
  std::string icon_name;           // a themed icon name; empty leaves the choice to the backend
};

using TrayMenuHandler = std::function<void(AppHandle& app, std::string_view item_id)>;

// Asked when the user wants a window closed. Answer true to keep the window (the close is
// cancelled), false to let it close and be destroyed.
using CloseRule = std::function<bool(AppHandle& app, Window& window)>;

// Told when a page goes away: navigated, reloaded, or its window destroyed.
using PageObserver = std::function<void(PageId page)>;

// Hands a task to the UI thread. Callable from any thread; the task runs later, on the UI
// thread, unless the runtime has ended by then.
using UiTask = std::function<void()>;
using UiDispatcher = std::function<void(UiTask)>;

struct IconImage {
  int width = 0;
  int height = 0;
  const std::uint8_t* rgba = nullptr;  // width * height * 4 bytes
};

struct RunSettings {
  std::string identifier;               // reverse-domain; names the per-user data folder
  std::vector<WindowSettings> windows;  // created, in order, when the application starts
  PermissionSet permissions;
  const assets::AssetServer* assets = nullptr;  // served at the local origin
  std::optional<IconImage> default_icon;
};

// Runs once the application has started and its windows exist; a failure ends run().
using SetupStep = std::function<Result<void>(AppHandle& app)>;

class Runtime : public AppHandle {
 public:
  // Registration, before run(). Registering a command permits it: in every window the
  // permissions name, or only in `windows` when it lists any.
  virtual void register_command(std::string name, CommandHandler handler,
                                std::vector<std::string> windows = {}) = 0;
  virtual void set_close_rule(CloseRule rule) = 0;
  virtual void add_page_observer(PageObserver observer) = 0;
  [[nodiscard]] virtual UiDispatcher ui_dispatcher() = 0;

  // Creates the tray icon with its menu; UI thread, once the application has started.
  virtual Result<void> create_tray(const TraySettings& settings, TrayMenuHandler on_menu) = 0;

  // Starts the application, runs `setup`, then the event loop until exit(). Answers the exit
  // status, or the failure that kept the application from running.
  virtual Result<int> run(const RunSettings& settings, SetupStep setup) = 0;
};

}  // namespace orvane::runtime
