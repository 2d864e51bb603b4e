/*
 * Wraps one top-level window: creation turns the settings into styles and an outer size, then
 * routes the window's messages to the object through a pointer kept in its user data. Sizes in the
 * settings are logical pixels, scaled by the DPI on the way in and scaled back when the state is
 * read. The message handler passes size, move, focus and close on to the owner's callbacks and
 * answers minimum-size and DPI messages itself. Two flags carry intent between calls: focus wanted
 * at the next show, and attention asked but not yet answered.
 */
#include "runtime/windows/native_window.h"

#include "runtime/windows/system_error.h"
#include "runtime/windows/wide_text.h"

namespace orvane::runtime::windows {
namespace {

constexpr const wchar_t* kClassName = L"OrvaneWindow";
constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

DWORD style_for(const WindowSettings& settings) {
  DWORD style = WS_OVERLAPPEDWINDOW;
  // Without the thick frame the edges cannot be dragged; the maximize box must go too, or the
  // button would still resize the window. state() reads WS_THICKFRAME back as resizable.
  if (!settings.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  return style;
}

DWORD extended_style_for(const WindowSettings& settings) {
  DWORD style = 0;
  if (settings.skip_taskbar) style |= WS_EX_TOOLWINDOW;
  if (settings.always_on_top) style |= WS_EX_TOPMOST;
  return style;
}

// Logical to physical pixels, rounded to the nearest: 800 at 144 DPI gives 800 * 144 / 96 = 1200.
// MulDiv keeps the product in 64 bits, so it cannot overflow midway.
int scale(int logical, UINT dpi) {
  return MulDiv(logical, static_cast<int>(dpi), static_cast<int>(kDefaultDpi));
}

int unscale(int physical, UINT dpi) {
  return MulDiv(physical, static_cast<int>(kDefaultDpi), static_cast<int>(dpi));
}

// The outer size of a window whose client area is `inner` logical pixels at `dpi`.
SIZE outer_size(Size inner, DWORD style, DWORD ex_style, UINT dpi) {
  // The adjustment pushes left and top below zero by the border and caption, so the outer size is
  // the difference of the edges, not right and bottom alone.
  RECT rect{0, 0, scale(inner.width, dpi), scale(inner.height, dpi)};
  AdjustWindowRectExForDpi(&rect, style, FALSE, ex_style, dpi);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

Result<void> register_class() {
  // The static runs the registration once per process; every later window reuses the class, since
  // registering the same name again would fail.
  static const ATOM atom = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = DefWindowProcW;  // each window installs its own on creation
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Win32 takes a system colour in place of a brush as its index plus one, so that index 0 is
    // not read as no brush.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kClassName;
    return RegisterClassExW(&window_class);
  }();
  if (atom == 0)
    return fail("cannot register the window class: " + system_error_text(GetLastError()));
  return success();
}

}  // namespace

NativeWindow::NativeWindow(const WindowSettings& settings, NativeWindowEvents events)
    : events_(std::move(events)), min_inner_size_(settings.min_inner_size) {}

Result<std::unique_ptr<NativeWindow>> NativeWindow::create(const WindowSettings& settings,
                                                           NativeWindowEvents events) {
  if (auto registered = register_class(); !registered) return registered.error();
  // From here an early return is clean-up enough: the destructor skips a null hwnd_ and otherwise
  // destroys the window.
  std::unique_ptr<NativeWindow> window(new NativeWindow(settings, std::move(events)));
  const DWORD style = style_for(settings);
  const DWORD ex_style = extended_style_for(settings);
  // Sized for the primary monitor's DPI first; a window that opens on another monitor gets
  // WM_DPICHANGED with the size for that one.
  const UINT dpi = GetDpiForSystem();
  const SIZE outer = outer_size(settings.inner_size, style, ex_style, dpi);
  const std::wstring title = widen(settings.title);
  HWND hwnd =
      CreateWindowExW(ex_style, kClassName, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                      outer.cx, outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd == nullptr)
    return fail("cannot create the window " + settings.label + ": " +
                system_error_text(GetLastError()));
  // The handle, the pointer and the procedure are all in place before ShowWindow, because showing
  // sends size and focus messages at once. The owner's callbacks can therefore run before create()
  // has returned.
  window->hwnd_ = hwnd;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window.get()));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NativeWindow::procedure));
  if (settings.visible) {
    ShowWindow(hwnd, settings.focused ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (settings.focused) window->take_focus();
  } else if (settings.focused) {
    // A hidden window cannot take the focus yet, so the wish is kept for the first show().
    window->focus_on_show_ = true;
  }
  return window;
}

NativeWindow::~NativeWindow() {
  if (hwnd_ != nullptr) {
    // DestroyWindow still sends messages. With the pointer cleared, procedure() gives them to
    // DefWindowProcW and no callback reaches the owner during destruction.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

LRESULT CALLBACK NativeWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->handle_message(message, wparam, lparam);
}

LRESULT NativeWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // Never DefWindowProc's DestroyWindow: the owner decides, and destroys through us.
      if (events_.close_requested) events_.close_requested();
      return 0;
    case WM_GETMINMAXINFO:
      if (min_inner_size_) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
        const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
        // The system wants the smallest outer size, while the setting is a logical client size. It
        // is worked out for each message, so it follows the current styles and monitor DPI.
        const SIZE least = outer_size(*min_inner_size_, style, ex_style, dpi());
        info->ptMinTrackSize = POINT{least.cx, least.cy};
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      // The suggested rectangle is already in physical pixels for the new DPI and is applied
      // unscaled. A changed size then arrives as WM_SIZE, which tells the owner.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      // Minimizing sends WM_SIZE as well, so the owner must expect an empty rectangle here.
      if (events_.resized) events_.resized(client_rect());
      break;
    case WM_MOVE:
      if (events_.moved) events_.moved();
      break;
    case WM_ACTIVATE:
      // Brought forward: what the attention request asked for has happened.
      if (LOWORD(wparam) != WA_INACTIVE && attention_) {
        attention_ = false;
        FLASHWINFO stop{sizeof(FLASHWINFO), hwnd_, FLASHW_STOP, 0, 0};
        FlashWindowEx(&stop);
      }
      // The default handling must still run: on activation it gives the window the keyboard focus,
      // which leads to WM_SETFOCUS below.
      break;
    case WM_SETFOCUS:
      if (events_.focused) events_.focused();
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

UINT NativeWindow::dpi() const {
  const UINT value = GetDpiForWindow(hwnd_);
  // GetDpiForWindow answers 0 for an invalid window; the default keeps unscale() from dividing by
  // zero.
  return value != 0 ? value : kDefaultDpi;
}

void NativeWindow::show() {
  // SW_SHOW would leave a minimized window minimized, so that case needs SW_RESTORE.
  ShowWindow(hwnd_, IsIconic(hwnd_) != FALSE ? SW_RESTORE : SW_SHOW);
  if (focus_on_show_) {
    // Cleared first, so one request gives the focus once and later shows do not repeat it.
    focus_on_show_ = false;
    take_focus();
  }
}

void NativeWindow::hide() {
  ShowWindow(hwnd_, SW_HIDE);
  // What it asked for was about this showing of the window.
  focus_on_show_ = false;
}

void NativeWindow::set_focus() {
  // Focusing never shows a hidden window by itself; it takes the focus when next shown.
  if (IsWindowVisible(hwnd_) == FALSE) {
    focus_on_show_ = true;
    return;
  }
  take_focus();
}

void NativeWindow::take_focus() {
  // When another program is in front, the system may refuse and flash the taskbar button
  // instead: that is its answer, not a failure.
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
}

Result<void> NativeWindow::set_always_on_top(bool on_top) {
  // The zeros for position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the
  // place in the z-order changes.
  if (SetWindowPos(hwnd_, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) == FALSE) {
    return fail("cannot change always-on-top: " + system_error_text(GetLastError()));
  }
  return success();
}

Result<void> NativeWindow::request_attention(AttentionLevel level) {
  // Informational: the taskbar button flashes until the window comes forward; critical also
  // flashes the caption. Neither takes the focus.
  const DWORD flags = (level == AttentionLevel::critical ? FLASHW_ALL : FLASHW_TRAY) |
                      static_cast<DWORD>(FLASHW_TIMERNOFG);
  FLASHWINFO flash{sizeof(FLASHWINFO), hwnd_, flags, 0, 0};
  FlashWindowEx(&flash);  // answers the previous flash state, not success
  // A window already in front gets no activation that would clear the flag, so the request counts
  // as answered at once.
  attention_ = GetForegroundWindow() != hwnd_;
  return success();
}

// The window only refers to the icon and does not destroy it, so the caller must keep the handle
// alive while the window uses it.
void NativeWindow::set_icon(HICON icon) {
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

void NativeWindow::set_title(const std::string& title) {
  SetWindowTextW(hwnd_, widen(title).c_str());
}

RECT NativeWindow::client_rect() const {
  RECT rect{};
  GetClientRect(hwnd_, &rect);
  return rect;
}

WindowState NativeWindow::state() const {
  WindowState state;
  const int length = GetWindowTextLengthW(hwnd_);
  // One extra character holds the terminator. For "Mail" the length is 4, the buffer 5, and
  // GetWindowTextW returns 4, which cuts the terminator off again.
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  title.resize(static_cast<std::size_t>(GetWindowTextW(hwnd_, title.data(), length + 1)));
  state.title = narrow(title);
  const RECT client = client_rect();
  const UINT window_dpi = dpi();
  // The reverse of creation: a client 1200 pixels wide at 144 DPI is reported as 800.
  state.inner_size = Size{unscale(client.right - client.left, window_dpi),
                          unscale(client.bottom - client.top, window_dpi)};
  state.visible = IsWindowVisible(hwnd_) != FALSE;
  // This asks for the foreground window, not the keyboard focus, so it stays true while a child
  // window such as the webview holds the focus.
  state.focused = GetForegroundWindow() == hwnd_;
  state.always_on_top = (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  state.resizable = (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_THICKFRAME) != 0;
  state.attention_requested = attention_;
  return state;
}

}  // namespace orvane::runtime::windows
