// Window test of one call across both windows: the program's own start-up, the production web
// client's preview on a loopback app origin, real Qt WebEngine windows. Run under
// `dbus-run-session -- xvfb-run -a`.
//
// The tests run inside the application's event loop in the order written: a member opens the
// preview in the main window, places a call there, and ends it from the call-control window.
#include <gtest/gtest.h>

#include "runtime/qt/qt_runtime.h"
#include "support/host_run.h"
#include "support/loopback_server.h"
#include "support/page_driver.h"

namespace orvane {
namespace {

using runtime::Json;
using testing::HttpExchange;
using testing::HttpReply;
using testing::LoopbackServer;
using testing::pump_until;

constexpr const char* kDialled = "3125550100";
constexpr const char* kRemoteNumber = "+13125550100";

struct Run {
  LoopbackServer app{testing::serve_folder(ORVANE_WEB_DIST)};
  // The preview reaches no service; anything that asks gets nothing.
  LoopbackServer api{[](const HttpExchange&) {
    return HttpReply{404, "Not Found", {{"Content-Type", "application/json"}}, {"{}"}};
  }};
  testing::HostUnderTest host{app.origin()};
};

Run* run = nullptr;

testing::PageDriver& pages() {
  return run->host.pages;
}

bool visible(std::string_view label) {
  runtime::Window* window = run->host.runtime.find_window(label);
  return window != nullptr && window->state().value().visible;
}

constexpr const char* kDockShown =
    "return !!document.querySelector('section[aria-label=\"Active call\"]');";
// The main button once calling is enabled (disabled while nothing is dialled).
constexpr const char* kStartCallShown =
    "return !!document.querySelector('button[aria-label=\"Start call\"]');";

TEST(PreviewCall, TheMemberOpensThePreviewInTheMainWindow) {
  ASSERT_TRUE(pages().loaded("main", run->app.origin() + "/"));
  const std::string entry = run->app.origin() + "/?mode=preview";
  pages().window("main").load(entry);
  ASSERT_TRUE(pages().loaded("main", entry));

  // The sign-in screen has an acknowledgment of its own: wait for the preview's entry.
  ASSERT_TRUE(pump_until([] { return pages().shows("main", "Open app preview"); }));
  ASSERT_TRUE(pump_until([] { return pages().offers("main", "Usage acknowledgment"); }));
  pages().press("main", "Usage acknowledgment");
  ASSERT_TRUE(pump_until([] { return pages().offers("main", "Open app preview"); }));
  pages().press("main", "Open app preview");
  ASSERT_TRUE(pump_until(
      [] { return pages().holds("main", "return location.pathname === '/contacts';"); }));
}

TEST(PreviewCall, ACallDialledInTheMainWindowOpensTheCallControlWindow) {
  // The Call screen, through the navigation once the frame has drawn it.
  ASSERT_TRUE(pump_until([] {
    return pages().holds("main",
                         "const call = [...document.querySelectorAll('nav[aria-label=Primary] "
                         "a')].find((a) => a.textContent.trim() === 'Call');"
                         "if (!call) return false; call.click(); return true;");
  }));
  ASSERT_TRUE(pump_until([] { return pages().offers("main", "Enable calling"); }));
  pages().press("main", "Enable calling");
  ASSERT_TRUE(pump_until([] { return pages().holds("main", kStartCallShown); }));
  for (const char digit : std::string(kDialled))
    pages().press("main", std::string("Dial ") + digit);
  ASSERT_TRUE(pump_until([] { return pages().offers("main", "Start call"); }));
  EXPECT_FALSE(run->host.runtime.find_window("call-control")) << "no call yet";

  pages().press("main", "Start call");
  ASSERT_TRUE(pump_until([] { return pages().holds("main", kDockShown); }));
  // Shown once the call connects and the window's page has the call and says it is ready.
  ASSERT_TRUE(pump_until([] { return visible("call-control"); }));
  ASSERT_TRUE(pump_until([] { return pages().shows("call-control", "Call in progress"); }));
  EXPECT_TRUE(pages().shows("call-control", kRemoteNumber));
  EXPECT_TRUE(pages().shows("call-control", "Connected"));
  EXPECT_TRUE(pages().offers("main", "Hang up")) << "the dialer shows the call";
}

TEST(PreviewCall, EndInTheCallControlWindowEndsTheCallInTheMainWindowAndHidesIt) {
  pages().press("call-control", "End");
  ASSERT_TRUE(pump_until([] { return !pages().holds("main", kDockShown); }));
  EXPECT_TRUE(pump_until([] { return !visible("call-control"); }));
  EXPECT_TRUE(visible("main"));
  EXPECT_FALSE(pages().offers("main", "Hang up"));
  EXPECT_TRUE(pages().holds("main", kStartCallShown)) << "the main button is back";
  EXPECT_EQ(pages().value("main",
                          "return [localStorage.getItem('orv_active_call_surface_v1'), await "
                          "window.__ORVANE_IPC__.invoke('call_surface_current')];"),
            Json::array({nullptr, nullptr}))
      << "no call left in the page or in the host";
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
  using namespace orvane;
  ::testing::InitGoogleTest(&argc, argv);
  Run state;
  run = &state;
  return state.host.run_tests({state.app.origin(), state.api.origin(), "voice.test"}, 0);
}
