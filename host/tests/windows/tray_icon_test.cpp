// The notification-area icon under Wine: the shell knows it while it exists and forgets it
// after; its menu holds the items in order; clicks reach the handler as the shell sends them; a
// shell not ready at logon, or restarted, gets the icon once it is.
#include "runtime/windows/tray_icon.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "runtime/windows/icon.h"

namespace orvane::runtime::windows {
namespace {

void drain_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Whether the shell has an icon for this window and id: modifying an unknown one fails.
bool shell_knows_icon(HWND window, UINT id, HICON icon) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = id;
  data.uFlags = NIF_ICON;
  data.hIcon = icon;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// Runs the thread's messages (timers included) until `done` or five seconds have passed.
template <typename Done>
bool pump_until(Done done) {
  const ULONGLONG deadline = GetTickCount64() + 5000;
  while (!done() && GetTickCount64() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    drain_messages();
  }
  return done();
}

// Explorer at logon: it refuses the first icons offered (too busy to answer in time), then
// takes them. Everything else goes to the real shell.
struct StartingShell {
  static inline int refusals = 0;
  static inline int adds_offered = 0;
  static inline std::wstring tip_taken;
  static BOOL WINAPI notify(DWORD message, PNOTIFYICONDATAW data) {
    if (message == NIM_ADD) ++adds_offered;
    if ((message == NIM_ADD || message == NIM_MODIFY) && refusals > 0) {
      if (message == NIM_MODIFY) --refusals;  // the last ask of each offer
      SetLastError(ERROR_TIMEOUT);
      return FALSE;
    }
    if (message == NIM_ADD) tip_taken = (data->uFlags & NIF_TIP) != 0 ? data->szTip : L"";
    return Shell_NotifyIconW(message, data);
  }
};

struct TestIcon {
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(16 * 16 * 4, 0xC0);
  IconHandle handle;
  TestIcon() {
    auto made = make_icon(IconImage{16, 16, rgba.data()});
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().message);
    if (made.ok()) handle = std::move(*made);
  }
};

const TraySettings kSettings{
    .id = "orvane-tray",
    .menu = {{"show", "Show Orvane"}, {"show-call", "Show active call"}, {"quit", "Quit"}},
    .icon_name = {}};

TEST(TrayIcon, IsInTheNotificationAreaWhileItExistsAndGoneAfter) {
  TestIcon icon;
  ASSERT_TRUE(icon.handle);
  HWND window = nullptr;
  {
    auto tray = TrayIcon::create(kSettings, icon.handle.get(), [](const std::string&) {});
    ASSERT_TRUE(tray.ok()) << tray.error().message;
    window = (*tray)->window();
    EXPECT_TRUE(shell_knows_icon(window, TrayIcon::kIconId, icon.handle.get()));
    EXPECT_EQ((*tray)->menu_texts(),
              (std::vector<std::string>{"Show Orvane", "Show active call", "Quit"}));
  }
  drain_messages();
  EXPECT_FALSE(shell_knows_icon(window, TrayIcon::kIconId, icon.handle.get()));
}

TEST(TrayIcon, LeftClickShowsAndTheMenuChoosesItsItem) {
  TestIcon icon;
  std::vector<std::string> chosen;
  auto tray = TrayIcon::create(kSettings, icon.handle.get(),
                               [&](const std::string& item) { chosen.push_back(item); });
  ASSERT_TRUE(tray.ok()) << tray.error().message;
  HWND window = (*tray)->window();

  // What the shell sends for a left click (version 4: the event in lParam's low word).
  SendMessageW(window, TrayIcon::kCallbackMessage, MAKEWPARAM(100, 100),
               MAKELPARAM(NIN_SELECT, TrayIcon::kIconId));
  EXPECT_EQ(chosen, (std::vector<std::string>{"show"}));

  // A right click opens the menu; the user moves to the last item and presses Enter.
  std::atomic<bool> menu_seen{false};
  std::thread user([&] {
    for (int i = 0; i < 400; ++i) {
      HWND menu = FindWindowW(L"#32768", nullptr);
      if (menu != nullptr && IsWindowVisible(menu) != FALSE) {
        menu_seen = true;
        for (WPARAM key : {VK_UP, VK_RETURN}) {
          PostMessageW(menu, WM_KEYDOWN, key, 0);
          PostMessageW(menu, WM_KEYUP, key, 0);
        }
        return;
      }
      Sleep(10);
    }
  });
  SendMessageW(window, TrayIcon::kCallbackMessage, MAKEWPARAM(100, 100),
               MAKELPARAM(WM_CONTEXTMENU, TrayIcon::kIconId));
  user.join();
  drain_messages();
  EXPECT_TRUE(menu_seen);
  EXPECT_EQ(chosen, (std::vector<std::string>{"show", "quit"}));

  EXPECT_TRUE((*tray)->choose("show-call").ok());
  EXPECT_EQ(chosen.back(), "show-call");
  EXPECT_FALSE((*tray)->choose("nothing").ok());
}

TEST(TrayIcon, AShellNotReadyAtLogonGetsTheIconWithTheStatusSetMeanwhile) {
  TestIcon icon;
  StartingShell::refusals = 2;
  StartingShell::adds_offered = 0;
  StartingShell::tip_taken.clear();
  auto tray = TrayIcon::create(
      kSettings, icon.handle.get(), [](const std::string&) {}, &StartingShell::notify);
  ASSERT_TRUE(tray.ok()) << tray.error().message;
  HWND window = (*tray)->window();
  EXPECT_FALSE((*tray)->shown());
  EXPECT_FALSE(shell_knows_icon(window, TrayIcon::kIconId, icon.handle.get()));
  // The unread count the page reports before the icon is there.
  EXPECT_TRUE((*tray)->set_status("Orvane: 3 unread", icon.handle.get()).ok());

  EXPECT_TRUE(pump_until([&] { return (*tray)->shown(); }));
  EXPECT_EQ(StartingShell::adds_offered, 3);
  EXPECT_TRUE(shell_knows_icon(window, TrayIcon::kIconId, icon.handle.get()));
  EXPECT_EQ(StartingShell::tip_taken, L"Orvane: 3 unread");
  // Once shown, no more offers: the retry timer is gone.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 1500, QS_ALLINPUT);
  drain_messages();
  EXPECT_EQ(StartingShell::adds_offered, 3);
}

TEST(TrayIcon, ComesBackWhenExplorerRestarts) {
  TestIcon icon;
  auto tray = TrayIcon::create(kSettings, icon.handle.get(), [](const std::string&) {});
  ASSERT_TRUE(tray.ok()) << tray.error().message;
  HWND window = (*tray)->window();
  ASSERT_TRUE((*tray)->set_status("Orvane", icon.handle.get()).ok());
  // A new Explorer starts with an empty notification area, and says so to every top window.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = TrayIcon::kIconId;
  ASSERT_NE(Shell_NotifyIconW(NIM_DELETE, &data), FALSE);
  ASSERT_FALSE(shell_knows_icon(window, TrayIcon::kIconId, icon.handle.get()));
  SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE((*tray)->shown());
  EXPECT_TRUE(shell_knows_icon(window, TrayIcon::kIconId, icon.handle.get()));
}

}  // namespace
}  // namespace orvane::runtime::windows
