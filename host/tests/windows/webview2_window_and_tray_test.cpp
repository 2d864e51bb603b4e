// The main window and the tray: the close rule and hiding, the unread count in the title and the
// tray, and the tray's items.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/windows/wide_text.h"
#include "windows/webview2_backend.h"

namespace orvane::runtime::windows {
namespace {

using testing::Backend;
using testing::drain_messages;

// The icon handle taken before any unread count is the baseline: the count must swap it for
// another icon, and clearing the count must bring that very handle back.
TEST_F(Backend, ShowsTheUnreadCountInTheTitleAndTheTray) {
  start();
  ASSERT_TRUE(
      runtime
          .create_tray(
              TraySettings{.id = "orvane-tray", .menu = {{"quit", "Quit"}}, .icon_name = {}},
              [](AppHandle&, std::string_view) {})
          .ok());
  const TrayIcon& tray = *runtime.tray();
  const HICON plain = tray.icon();
  EXPECT_EQ(tray.tooltip(), L"Orvane");  // the program's name until anything is unread

  // The top right pixel of an icon's colour image, as BGRA.
  const auto corner = [](HICON icon) {
    // GetIconInfo makes two new bitmaps that belong to the caller, so both are deleted below; the
    // icon itself is left alone.
    ICONINFO info{};
    EXPECT_NE(GetIconInfo(icon, &info), FALSE);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = 16;
    // A negative height asks for the rows from the top down, so that y in the offset below counts
    // from the top edge.
    format.bmiHeader.biHeight = -16;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDIBits(screen, info.hbmColor, 0, 16, pixels.data(), &format, DIB_RGB_COLORS), 16);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // Four bytes a pixel and 64 a row: 56 + 64 = 120, and bytes 120 to 122 are blue, green and
    // red. The alpha byte is left out of the comparison.
    const std::size_t at = 14 * 4 + 1 * 16 * 4;  // x 14, y 1: inside the dot
    return std::vector<std::uint8_t>(pixels.begin() + static_cast<long>(at),
                                     pixels.begin() + static_cast<long>(at) + 3);
  };

  const auto title = [&] {
    std::array<wchar_t, 64> text{};
    GetWindowTextW(hwnd("main"), text.data(), static_cast<int>(text.size()));
    return std::wstring(text.data());
  };
  runtime.show_unread("(3) Orvane", "Orvane: 3 unread", true);
  EXPECT_EQ(title(), L"(3) Orvane");
  EXPECT_EQ(tray.tooltip(), L"Orvane: 3 unread");
  // Must hold before the pixels are compared, since the two checks below want different colours
  // from the two handles. The bytes run blue, green, red, so the dot is 22 C5 5E in RGB.
  ASSERT_NE(tray.icon(), plain);
  EXPECT_EQ(corner(tray.icon()), (std::vector<std::uint8_t>{0x5e, 0xc5, 0x22}));
  EXPECT_NE(corner(plain), (std::vector<std::uint8_t>{0x5e, 0xc5, 0x22}));

  runtime.show_unread("Orvane", "Orvane", false);
  EXPECT_EQ(title(), L"Orvane");
  EXPECT_EQ(tray.tooltip(), L"Orvane");
  EXPECT_EQ(tray.icon(), plain);
}

// The rule's answer decides the close: true keeps the window, here after hiding it, and false lets
// it be destroyed.
TEST_F(Backend, CloseAsksTheRuleAndHidingThrottlesThePage) {
  int asked = 0;
  runtime.set_close_rule([&](AppHandle&, Window& window) {
    ++asked;
    (void)window.hide();
    return true;
  });
  start();
  Window* main = runtime.find_window("main");
  ASSERT_TRUE(main->state()->visible);
  // The same message the title bar's close button leads to, so the request takes the window's own
  // path to the rule.
  SendMessageW(hwnd("main"), WM_SYSCOMMAND, SC_CLOSE, 0);
  drain_messages();
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(runtime.find_window("main"), main);
  EXPECT_FALSE(main->state()->visible);
  EXPECT_EQ(webview2.controller(hwnd("main"))->visible, FALSE);

  ASSERT_TRUE(main->show().ok());
  ASSERT_TRUE(main->set_focus().ok());
  drain_messages();
  EXPECT_TRUE(main->state()->visible);
  EXPECT_TRUE(main->state()->focused);
  EXPECT_EQ(webview2.controller(hwnd("main"))->visible, TRUE);
  EXPECT_GT(webview2.controller(hwnd("main"))->focus_moves, 0);

  // A rule that lets go: the window is destroyed and its page is gone.
  runtime.set_close_rule([](AppHandle&, Window&) { return false; });
  // Page id, handle and controller are fetched while the window still exists; after the close,
  // find_window has nothing to give and main must not be used.
  const PageId page_id = static_cast<WebView2Window*>(main)->page();
  HWND handle = hwnd("main");
  auto* controller = webview2.controller(handle);
  SendMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  drain_messages();
  EXPECT_EQ(runtime.find_window("main"), nullptr);
  EXPECT_EQ(IsWindow(handle), FALSE);
  EXPECT_TRUE(controller->closed);
  EXPECT_EQ(gone.back(), page_id);
}

TEST_F(Backend, TrayItemsReachTheHandler) {
  start();
  std::vector<std::string> chosen;
  ASSERT_TRUE(
      runtime
          .create_tray(TraySettings{.id = "orvane-tray",
                                    .menu = {{"show", "Show Orvane"},
                                             {"show-call", "Show active call"},
                                             {"quit", "Quit"}},
                                    .icon_name = {}},
                       [&](AppHandle&, std::string_view item) { chosen.emplace_back(item); })
          .ok());
  ASSERT_NE(runtime.tray(), nullptr);
  EXPECT_EQ(runtime.tray()->menu_texts(),
            (std::vector<std::string>{"Show Orvane", "Show active call", "Quit"}));
  // An item is activated by its id, not by its text. The one-element list below also shows that
  // creating the tray and reading its texts called no handler.
  ASSERT_TRUE(runtime.activate_tray_item("quit").ok());
  EXPECT_EQ(chosen, (std::vector<std::string>{"quit"}));
}

}  // namespace
}  // namespace orvane::runtime::windows
