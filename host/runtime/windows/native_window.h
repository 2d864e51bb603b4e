// One top-level Win32 window of the host, the frame a webview is put into: its styles, its
// minimum size at the monitor's DPI, showing, hiding and focus, always-on-top, attention and the
// close button. What happens inside it (the webview) is left to the owner through the events.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "runtime/runtime.h"

namespace orvane::runtime::windows {

struct NativeWindowEvents {
  // The user asked to close it (close button, Alt+F4, the taskbar). The window stays unless
  // the owner destroys it.
  std::function<void()> close_requested;
  // The client area changed size (physical pixels).
  std::function<void(RECT client)> resized;
  // The window moved on screen.
  std::function<void()> moved;
  // The window took the keyboard focus; the owner passes it on to its content.
  std::function<void()> focused;
};

class NativeWindow {
 public:
  static Result<std::unique_ptr<NativeWindow>> create(const WindowSettings& settings,
                                                      NativeWindowEvents events);
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;
  NativeWindow(NativeWindow&&) = delete;
  NativeWindow& operator=(NativeWindow&&) = delete;
  ~NativeWindow();

  [[nodiscard]] HWND handle() const { return hwnd_; }

  void show();
  void hide();
  void set_focus();
  Result<void> set_always_on_top(bool on_top);
  Result<void> request_attention(AttentionLevel level);
  void set_icon(HICON icon);
  void set_title(const std::string& title);

  // The window system's view: title, logical client size, visibility, foreground, topmost
  // (WS_EX_TOPMOST), resizable (WS_THICKFRAME), attention asked and not yet answered. The page
  // address is the owner's to add.
  [[nodiscard]] WindowState state() const;
  // The client rectangle in physical pixels.
  [[nodiscard]] RECT client_rect() const;

 private:
  NativeWindow(const WindowSettings& settings, NativeWindowEvents events);
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void take_focus();
  [[nodiscard]] UINT dpi() const;

  HWND hwnd_ = nullptr;
  NativeWindowEvents events_;
  std::optional<Size> min_inner_size_;
  bool focus_on_show_ = false;
  bool attention_ = false;
};

}  // namespace orvane::runtime::windows
