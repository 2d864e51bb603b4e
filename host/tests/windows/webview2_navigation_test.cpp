// Where the backend's windows may go: top-level pages and frames of the permitted origins only,
// and no new windows.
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
using testing::FakeWebView;

// Plays a page that tries to leave for several addresses in turn. Both the cancel flag and the
// webview's source are checked, so a navigation reported as refused that still took effect would
// fail.
TEST_F(Backend, KeepsTopLevelNavigationToThePermittedOrigins) {
  start();
  FakeWebView& main = page("main");
  const PageId first = static_cast<WebView2Window*>(runtime.find_window("main"))->page();
  // Pages may already have gone while the window started, so later counts are relative to this
  // one.
  const std::size_t gone_before = gone.size();
  struct Case {
    const wchar_t* uri;
    bool allowed;
  };
  // The host must match as a whole: app.test.evil begins with a permitted name and is refused, and
  // so is app.test over http.
  for (const Case& c :
       {Case{L"orvane://localhost/messages/7", true}, Case{L"https://app.test/", true},
        Case{L"https://elsewhere.test/", false}, Case{L"http://app.test/", false},
        Case{L"https://app.test.evil/", false}, Case{L"file:///C:/windows/win.ini", false},
        Case{L"javascript:alert(1)", false}}) {
    SCOPED_TRACE(narrow(c.uri));
    const std::wstring before = main.source;
    const auto outcome = main.navigate_from_page(c.uri);
    EXPECT_EQ(outcome.cancelled, !c.allowed);
    EXPECT_EQ(main.source, c.allowed ? std::wstring(c.uri) : before);
  }
  // Each committed navigation started a new page and told the observers of the old one.
  const PageId now = static_cast<WebView2Window*>(runtime.find_window("main"))->page();
  ASSERT_EQ(gone.size(), gone_before + 2);  // the two allowed ones
  EXPECT_EQ(gone[gone_before], first);
  EXPECT_NE(now, first);
}

// Frames are held to the permitted origins too, but an allowed frame changes nothing for its
// window: the source, the page id and the list of gone pages stay as they were.
TEST_F(Backend, KeepsFramesToThePermittedOriginsWithoutANewPageOrAChannel) {
  start();
  FakeWebView& main = page("main");
  const PageId first = static_cast<WebView2Window*>(runtime.find_window("main"))->page();
  const std::size_t gone_before = gone.size();
  struct Case {
    const wchar_t* uri;
    bool allowed;
  };
  for (const Case& c :
       {Case{L"orvane://localhost/assets/help.html", true}, Case{L"https://app.test/embed", true},
        Case{L"https://elsewhere.test/", false}, Case{L"http://app.test/embed", false},
        Case{L"https://app.test.evil/", false}, Case{L"orvane://otherhost/", false},
        Case{L"data:text/html,<script>parent.postMessage(1)</script>", false},
        Case{L"file:///C:/windows/win.ini", false}, Case{L"javascript:alert(1)", false}}) {
    SCOPED_TRACE(narrow(c.uri));
    EXPECT_EQ(main.navigate_frame_from_page(c.uri).cancelled, !c.allowed);
  }
  // A frame's document is neither the window's page nor a way to the host.
  EXPECT_EQ(main.source, L"orvane://localhost/");
  EXPECT_EQ(static_cast<WebView2Window*>(runtime.find_window("main"))->page(), first);
  EXPECT_EQ(gone.size(), gone_before);
  EXPECT_EQ(main.frame_subscriptions, 0);
  // The message has the right token and a permitted source, so what stops it is that the backend
  // listens to no frame.
  main.post_from_frame(L"orvane://localhost/assets/help.html",
                       call("1", "ping", runtime.bridge_token()));
  drain_messages();
  EXPECT_TRUE(main.posted_messages.empty());
  EXPECT_TRUE(ran.empty());
}

// A result of true means the backend took the request itself. A permitted address is tried beside
// a foreign one because the refusal does not depend on the origin.
TEST_F(Backend, RefusesNewWindows) {
  start();
  for (const wchar_t* uri : {L"orvane://localhost/", L"https://elsewhere.test/"}) {
    EXPECT_TRUE(page("main").request_new_window(uri));
  }
  drain_messages();
  // The drain comes first so that a controller created through the message loop would be counted.
  // The one expected is main's.
  EXPECT_EQ(webview2.environment->controllers.size(), 1U);
}

}  // namespace
}  // namespace orvane::runtime::windows
