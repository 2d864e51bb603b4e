// Microphone and notifications, granted to permitted pages of the main window only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/windows/wide_text.h"
#include "windows/webview2_backend.h"

namespace orvane::runtime::windows {
namespace {

using testing::Backend;
using testing::drain_messages;
using testing::hidden_window;

// A grant needs three things together: the main window, a permitted origin, and microphone or
// notifications as the kind. Each denied case misses just one of them, so a failure points at the
// condition that was dropped.
TEST_F(Backend, GrantsMicrophoneAndNotificationsToPermittedPagesOfTheMainWindowOnly) {
  start();
  // The new window's controller arrives through the message loop, so page("call-control") can be
  // used only after the drain that follows.
  ASSERT_TRUE(runtime.create_window(hidden_window("call-control")).ok());
  drain_messages();
  struct Case {
    const char* window;
    const wchar_t* uri;
    COREWEBVIEW2_PERMISSION_KIND kind;
    COREWEBVIEW2_PERMISSION_STATE state;
  };
  constexpr auto allow = COREWEBVIEW2_PERMISSION_STATE_ALLOW;
  constexpr auto deny = COREWEBVIEW2_PERMISSION_STATE_DENY;
  for (const Case& c : {
           Case{"main", L"orvane://localhost/", COREWEBVIEW2_PERMISSION_KIND_MICROPHONE, allow},
           Case{"main", L"https://app.test/", COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS, allow},
           Case{"main", L"https://elsewhere.test/", COREWEBVIEW2_PERMISSION_KIND_MICROPHONE, deny},
           Case{"main", L"orvane://localhost/", COREWEBVIEW2_PERMISSION_KIND_CAMERA, deny},
           Case{"main", L"orvane://localhost/", COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, deny},
           Case{"main", L"orvane://localhost/", COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ, deny},
           Case{"call-control", L"orvane://localhost/", COREWEBVIEW2_PERMISSION_KIND_MICROPHONE,
                deny},
           Case{"call-control", L"orvane://localhost/", COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS,
                deny},
       }) {
    SCOPED_TRACE(std::string(c.window) + " " + narrow(c.uri) + " kind " + std::to_string(c.kind));
    // The backend's handler answers inside request_permission, so the state can be compared at
    // once without draining.
    EXPECT_EQ(page(c.window).request_permission(c.uri, c.kind), c.state);
  }
}

}  // namespace
}  // namespace orvane::runtime::windows
