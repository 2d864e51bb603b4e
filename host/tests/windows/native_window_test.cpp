// Real Win32 windows of the backend under Wine with an X server: what the window system reports
// after each method (styles, visibility, the foreground window, the minimum tracking size).
#include "runtime/windows/native_window.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::runtime::windows {
namespace {

// Empties this thread's message queue and returns as soon as nothing is waiting, where a
// GetMessageW loop would block. Tests call it after show, hide or focus changes so that pending
// window messages reach the window procedure before the state is read.
void drain_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The base every test starts from: hidden and unfocused, so creating a window does not disturb
// which one is in front. A test changes only the fields it is about.
WindowSettings settings_for(std::string label) {
  WindowSettings settings;
  settings.label = std::move(label);
  settings.title = "Orvane — test";
  settings.inner_size = Size{480, 360};
  settings.visible = false;
  settings.focused = false;
  return settings;
}

// A failed creation is recorded with EXPECT and gives null instead of ending the test, so callers
// must ASSERT the pointer before using it.
std::unique_ptr<NativeWindow> make(const WindowSettings& settings, NativeWindowEvents events = {}) {
  auto window = NativeWindow::create(settings, std::move(events));
  EXPECT_TRUE(window.ok()) << (window.ok() ? "" : window.error().message);
  drain_messages();
  return window.ok() ? std::move(*window) : nullptr;
}

LONG_PTR extended_style(const NativeWindow& window) {
  return GetWindowLongPtrW(window.handle(), GWL_EXSTYLE);
}

TEST(NativeWindow, ReportsTitleAndInnerSizeAsCreated) {
  auto window = make(settings_for("main"));
  ASSERT_TRUE(window);
  const WindowState state = window->state();
  EXPECT_EQ(state.title, "Orvane — test");
  EXPECT_EQ(state.inner_size, (Size{480, 360}));
  const RECT client = window->client_rect();
  // The client rectangle is in physical pixels while the setting is in units of 1/96 inch: 480
  // stays 480 at 96 DPI and becomes 720 at 144 DPI.
  EXPECT_EQ(client.right - client.left,
            MulDiv(480, static_cast<int>(GetDpiForWindow(window->handle())), 96));
  EXPECT_FALSE(state.visible);
  EXPECT_TRUE(state.resizable);
}

TEST(NativeWindow, CloseAsksTheOwnerAndNeverDestroysTheWindowByItself) {
  struct Case {
    const char* name;
    bool hide_on_close;
  };
  for (const Case& c : {Case{"the owner hides it", true}, Case{"the owner keeps it", false}}) {
    SCOPED_TRACE(c.name);
    int asked = 0;
    // The callback is built before the window exists, so it reaches the window through this
    // pointer, which has to be set before the close command is sent.
    NativeWindow* self = nullptr;
    WindowSettings settings = settings_for("closing");
    settings.visible = true;
    auto window = make(settings, NativeWindowEvents{.close_requested = [&] {
                         ++asked;
                         if (c.hide_on_close) self->hide();
                       }});
    ASSERT_TRUE(window);
    self = window.get();
    ASSERT_TRUE(window->state().visible);
    // The command a title bar's close button sends. The default handling ends in WM_CLOSE, which
    // would destroy the window if the backend passed it on; hence the IsWindow check below.
    SendMessageW(window->handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    drain_messages();
    EXPECT_EQ(asked, 1);
    EXPECT_NE(IsWindow(window->handle()), FALSE);
    EXPECT_EQ(window->state().visible, !c.hide_on_close);
  }
}

TEST(NativeWindow, ShowTakesTheFocusAskedForWhileHidden) {
  auto other = make(settings_for("other"));
  auto window = make(settings_for("main"));
  ASSERT_TRUE(window && other);
  other->show();
  other->set_focus();
  drain_messages();
  // Without the other window in front first, the later check that the focus did not move would
  // prove nothing.
  ASSERT_EQ(GetForegroundWindow(), other->handle());

  window->set_focus();  // hidden: remembered, not shown
  drain_messages();
  EXPECT_FALSE(window->state().visible);
  EXPECT_EQ(GetForegroundWindow(), other->handle());

  // The settings say focused = false, so the focus gained here can only come from the earlier
  // set_focus.
  window->show();
  drain_messages();
  EXPECT_TRUE(window->state().visible);
  EXPECT_TRUE(window->state().focused);
  EXPECT_EQ(GetForegroundWindow(), window->handle());

  // Hidden, the window is not in front any more.
  window->hide();
  drain_messages();
  EXPECT_FALSE(window->state().visible);
  EXPECT_FALSE(window->state().focused);
}

TEST(NativeWindow, AlwaysOnTopIsTheTopmostExtendedStyle) {
  WindowSettings settings = settings_for("top");
  settings.always_on_top = true;
  auto window = make(settings);
  ASSERT_TRUE(window);
  EXPECT_NE(extended_style(*window) & WS_EX_TOPMOST, 0);
  EXPECT_TRUE(window->state().always_on_top);

  // Both directions are switched on the live window, and the style is read back from Windows so
  // that the reported state is not the only witness.
  ASSERT_TRUE(window->set_always_on_top(false).ok());
  EXPECT_EQ(extended_style(*window) & WS_EX_TOPMOST, 0);
  EXPECT_FALSE(window->state().always_on_top);
  ASSERT_TRUE(window->set_always_on_top(true).ok());
  EXPECT_NE(extended_style(*window) & WS_EX_TOPMOST, 0);
}

TEST(NativeWindow, StylesFollowTheSettings) {
  WindowSettings settings = settings_for("fixed");
  settings.resizable = false;
  settings.skip_taskbar = true;
  auto window = make(settings);
  ASSERT_TRUE(window);
  const LONG_PTR style = GetWindowLongPtrW(window->handle(), GWL_STYLE);
  EXPECT_EQ(style & WS_THICKFRAME, 0);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_FALSE(window->state().resizable);
  EXPECT_NE(extended_style(*window) & WS_EX_TOOLWINDOW, 0);
  EXPECT_EQ(extended_style(*window) & WS_EX_TOPMOST, 0);
}

TEST(NativeWindow, MinimumTrackingSizeIsTheMinimumInnerSizeWithTheFrame) {
  WindowSettings settings = settings_for("sized");
  settings.min_inner_size = Size{360, 520};
  auto window = make(settings);
  ASSERT_TRUE(window);
  MINMAXINFO info{};
  // Asks for the limits directly, without resizing anything; the call is synchronous, so info is
  // filled in when it returns.
  SendMessageW(window->handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  const UINT dpi = GetDpiForWindow(window->handle());
  // The expected client size in pixels, 540 by 780 at 144 DPI. AdjustWindowRectExForDpi then grows
  // it outward by the frame, which can make left and top negative, so sizes are taken as
  // differences.
  RECT frame{0, 0, MulDiv(360, static_cast<int>(dpi), 96), MulDiv(520, static_cast<int>(dpi), 96)};
  AdjustWindowRectExForDpi(&frame,
                           static_cast<DWORD>(GetWindowLongPtrW(window->handle(), GWL_STYLE)),
                           FALSE, static_cast<DWORD>(extended_style(*window)), dpi);
  EXPECT_EQ(info.ptMinTrackSize.x, frame.right - frame.left);
  EXPECT_EQ(info.ptMinTrackSize.y, frame.bottom - frame.top);

  // A window without a minimum keeps the system's.
  auto free = make(settings_for("free"));
  MINMAXINFO untouched{};
  // Recognisable starting values: a handler that leaves them alone passes, one that applies the
  // first window's minimum fails.
  untouched.ptMinTrackSize = POINT{7, 9};
  SendMessageW(free->handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&untouched));
  EXPECT_NE(untouched.ptMinTrackSize.x, frame.right - frame.left);
}

TEST(NativeWindow, AttentionIsRememberedUntilTheWindowComesForward) {
  auto window = make(settings_for("call"));
  auto front = make(settings_for("front"));
  ASSERT_TRUE(window && front);
  window->show();
  front->show();
  front->set_focus();
  drain_messages();
  ASSERT_NE(GetForegroundWindow(), window->handle());

  ASSERT_TRUE(window->request_attention(AttentionLevel::informational).ok());
  EXPECT_TRUE(window->state().attention_requested);
  EXPECT_EQ(GetForegroundWindow(), front->handle()) << "attention must not take the focus";

  window->set_focus();
  drain_messages();
  EXPECT_FALSE(window->state().attention_requested);

  // Asked while already in front, there is nothing to wait for.
  ASSERT_TRUE(window->request_attention(AttentionLevel::critical).ok());
  // Depends on the set_focus above having left this window in front; even the critical level then
  // leaves no request pending.
  EXPECT_FALSE(window->state().attention_requested);
}

}  // namespace
}  // namespace orvane::runtime::windows
