#include "runtime/windows/tray_icon.h"

#include <shellapi.h>

#include <iterator>

#include "runtime/windows/system_error.h"
#include "runtime/windows/wide_text.h"

namespace orvane::runtime::windows {
namespace {

constexpr const wchar_t* kClassName = L"OrvaneTray";

Result<void> register_class() {
  static const ATOM atom = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    return RegisterClassExW(&window_class);
  }();
  if (atom == 0)
    return fail("cannot register the tray window class: " + system_error_text(GetLastError()));
  return success();
}

}  // namespace

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(const TraySettings& settings, HICON icon,
                                                   std::function<void(const std::string&)> chosen,
                                                   ShellNotify shell) {
  if (settings.id.empty()) return fail("the tray icon needs an identifier");
  if (auto registered = register_class(); !registered) return registered.error();
  std::unique_ptr<TrayIcon> tray(new TrayIcon());
  tray->icon_ = icon;
  tray->shell_ = shell;
  tray->chosen_ = std::move(chosen);
  tray->taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  tray->hwnd_ = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (tray->hwnd_ == nullptr)
    return fail("cannot create the tray window: " + system_error_text(GetLastError()));
  SetWindowLongPtrW(tray->hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tray.get()));
  SetWindowLongPtrW(tray->hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TrayIcon::procedure));

  tray->menu_ = CreatePopupMenu();
  if (tray->menu_ == nullptr)
    return fail("cannot create the tray menu: " + system_error_text(GetLastError()));
  for (const TrayMenuItem& item : settings.menu) {
    tray->items_.push_back(item.id);
    const std::wstring text = widen(item.text);
    if (AppendMenuW(tray->menu_, MF_STRING, tray->items_.size(), text.c_str()) == FALSE)
      return fail("cannot create the tray menu item " + item.id + ": " +
                  system_error_text(GetLastError()));
  }
  // A left click does what the first item does; the menu shows it in bold.
  if (!tray->items_.empty()) SetMenuDefaultItem(tray->menu_, 1, FALSE);
  tray->retries_left_ = kRetries;
  tray->add_or_retry();
  return tray;
}

TrayIcon::~TrayIcon() {
  if (hwnd_ != nullptr) {
    KillTimer(hwnd_, kRetryTimer);
    NOTIFYICONDATAW data = icon_data();
    if (shown_) shell_(NIM_DELETE, &data);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (menu_ != nullptr) DestroyMenu(menu_);
}

NOTIFYICONDATAW TrayIcon::icon_data() const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = hwnd_;
  data.uID = kIconId;
  return data;
}

Result<void> TrayIcon::add() {
  NOTIFYICONDATAW data = icon_data();
  data.uFlags = NIF_MESSAGE | NIF_ICON;
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = icon_;
  if (!tooltip_.empty()) {
    data.uFlags |= NIF_TIP | NIF_SHOWTIP;
    lstrcpynW(data.szTip, tooltip_.c_str(), static_cast<int>(std::size(data.szTip)));
  }
  if (shell_(NIM_ADD, &data) == FALSE) {
    const DWORD error = GetLastError();
    // A shell too busy to answer in time may have taken the icon all the same.
    if (shell_(NIM_MODIFY, &data) == FALSE)
      return fail("cannot add the tray icon: " + system_error_text(error));
  }
  data.uVersion = NOTIFYICON_VERSION_4;
  shell_(NIM_SETVERSION, &data);
  shown_ = true;
  return success();
}

void TrayIcon::add_or_retry() {
  if (add()) {
    KillTimer(hwnd_, kRetryTimer);
    return;
  }
  shown_ = false;
  if (retries_left_ > 0) {
    --retries_left_;
    SetTimer(hwnd_, kRetryTimer, kRetryEveryMs, nullptr);
  } else {
    // Past that, only Explorer's TaskbarCreated brings it: no timer wakes the program all day.
    KillTimer(hwnd_, kRetryTimer);
  }
}

Result<void> TrayIcon::set_status(const std::string& tooltip, HICON icon) {
  const std::wstring tip = widen(tooltip);
  if (!shown_) {
    // Kept for the add that the shell takes.
    tooltip_ = tip;
    icon_ = icon;
    return success();
  }
  NOTIFYICONDATAW data = icon_data();
  // The tip shows on hover only with NIF_SHOWTIP under version 4.
  data.uFlags = NIF_TIP | NIF_SHOWTIP | NIF_ICON;
  data.hIcon = icon;
  lstrcpynW(data.szTip, tip.c_str(), static_cast<int>(std::size(data.szTip)));
  if (shell_(NIM_MODIFY, &data) == FALSE)
    return fail("cannot change the tray icon: " + system_error_text(GetLastError()));
  // Kept so that the icon comes back the same after Explorer restarts.
  tooltip_ = tip;
  icon_ = icon;
  return success();
}

LRESULT CALLBACK TrayIcon::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<TrayIcon*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->handle_message(message, wparam, lparam);
}

LRESULT TrayIcon::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kCallbackMessage) {
    // Version 4: the event in the low word of lParam, the point in wParam.
    const POINT at{static_cast<short>(LOWORD(wparam)), static_cast<short>(HIWORD(wparam))};
    switch (LOWORD(lparam)) {
      case WM_CONTEXTMENU: open_menu(at); break;
      case NIN_SELECT:
      case NIN_KEYSELECT:
        if (!items_.empty() && chosen_) chosen_(items_.front());
        break;
      default: break;
    }
    return 0;
  }
  if (message == taskbar_created_ && taskbar_created_ != 0) {
    // Explorer (re)started: its notification area is empty and ready.
    retries_left_ = kRetries;
    add_or_retry();
    return 0;
  }
  if (message == WM_TIMER && wparam == kRetryTimer) {
    add_or_retry();
    return 0;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

void TrayIcon::open_menu(POINT at) {
  // The menu closes on a click elsewhere only if its owner is in front, and after it the
  // owner needs a message to leave the menu's loop cleanly.
  SetForegroundWindow(hwnd_);
  const UINT command = static_cast<UINT>(TrackPopupMenuEx(
      menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, hwnd_, nullptr));
  PostMessageW(hwnd_, WM_NULL, 0, 0);
  if (command >= 1 && command <= items_.size() && chosen_) chosen_(items_[command - 1]);
}

std::vector<std::string> TrayIcon::menu_texts() const {
  std::vector<std::string> texts;
  const int count = GetMenuItemCount(menu_);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    GetMenuStringW(menu_, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    texts.push_back(narrow(text));
  }
  return texts;
}

Result<void> TrayIcon::choose(std::string_view item_id) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == item_id) {
      if (chosen_) chosen_(items_[i]);
      return success();
    }
  }
  return fail("no tray menu item " + std::string(item_id));
}

}  // namespace orvane::runtime::windows
