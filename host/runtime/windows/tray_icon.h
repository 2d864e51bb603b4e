// The notification-area icon with its menu, on Shell_NotifyIconW. A hidden top-level window of
// its own receives the icon's messages (a message-only window would miss TaskbarCreated, which
// Explorer broadcasts when it restarts and the icon must be added again). At logon the shell may
// not take the icon yet (Explorer still starting, or too busy to answer in time): the icon then
// stays pending, and is offered again every second for two minutes and on every TaskbarCreated.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "runtime/runtime.h"

namespace orvane::runtime::windows {

// How the icon reaches the shell: Shell_NotifyIconW, or a stand-in for it in tests.
using ShellNotify = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAW data);

class TrayIcon {
 public:
  // `chosen` gets the id of the menu item the user picked, on the UI thread. A shell that does
  // not take the icon yet is no failure (see above); a window or menu that cannot be made is.
  static Result<std::unique_ptr<TrayIcon>> create(const TraySettings& settings, HICON icon,
                                                  std::function<void(const std::string&)> chosen,
                                                  ShellNotify shell = Shell_NotifyIconW);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  TrayIcon(TrayIcon&&) = delete;
  TrayIcon& operator=(TrayIcon&&) = delete;
  // Removes the icon from the notification area.
  ~TrayIcon();

  // The window that receives the icon's messages and its identifier, as the shell knows them.
  [[nodiscard]] HWND window() const { return hwnd_; }
  static constexpr UINT kIconId = 1;
  static constexpr UINT kCallbackMessage = WM_APP + 2;
  static constexpr UINT_PTR kRetryTimer = 1;
  static constexpr UINT kRetryEveryMs = 1000;
  static constexpr int kRetries = 120;

  // The menu's item texts, in order, as the menu holds them.
  [[nodiscard]] std::vector<std::string> menu_texts() const;
  // Chooses an item as a click on it would.
  Result<void> choose(std::string_view item_id);
  // The tooltip and image the notification area shows; the icon is the caller's and outlives
  // the tray's use of it. While the icon is pending they are kept for when the shell takes it.
  Result<void> set_status(const std::string& tooltip, HICON icon);
  // Whether the shell took the icon.
  [[nodiscard]] bool shown() const { return shown_; }
  // The tooltip as the shell was last given it, and the image.
  [[nodiscard]] const std::wstring& tooltip() const { return tooltip_; }
  [[nodiscard]] HICON icon() const { return icon_; }

 private:
  TrayIcon() = default;
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  Result<void> add();
  // Adds the icon, or keeps offering it on a timer while the shell does not take it.
  void add_or_retry();
  [[nodiscard]] NOTIFYICONDATAW icon_data() const;
  void open_menu(POINT at);

  HWND hwnd_ = nullptr;
  HMENU menu_ = nullptr;
  HICON icon_ = nullptr;  // the caller's; it outlives the icon
  std::wstring tooltip_;
  UINT taskbar_created_ = 0;
  ShellNotify shell_ = Shell_NotifyIconW;
  bool shown_ = false;
  int retries_left_ = 0;
  std::vector<std::string> items_;  // command n+1 is items_[n]
  std::function<void(const std::string&)> chosen_;
};

}  // namespace orvane::runtime::windows
