// Window tests of the call surface: the program's own start-up with the relay and the tray wired
// in, the production web client on a loopback app origin, real Qt WebEngine windows. Run under
// `dbus-run-session -- xvfb-run -a`.
//
// The tests run inside the application's event loop, started from its set-up step, in the order
// written: they follow one call from its first snapshot to its end. The last one chooses "Quit",
// and the run must then end with status 0.
#include <gtest/gtest.h>

#include <QWidget>

#include "runtime/qt/qt_runtime.h"
#include "support/gate.h"
#include "support/host_run.h"
#include "support/loopback_server.h"
#include "support/page_driver.h"
#include "support/x11_window.h"

namespace orvane {
namespace {

using runtime::Json;
using testing::Gate;
using testing::HttpExchange;
using testing::HttpReply;
using testing::LoopbackServer;
using testing::pump_until;
using testing::x11_focused;
using testing::x11_urgent;

constexpr const char* kNumber = "+1 312-555-0142";

struct Run {
  Gate call_page;  // holds back the call-control page until the test lets it load
  LoopbackServer app{
      [this, files = testing::serve_folder(ORVANE_WEB_DIST)](const HttpExchange& exchange) {
        if (exchange.target.starts_with("/?call_surface=1")) call_page.wait();
        return files(exchange);
      }};
  LoopbackServer api{[](const HttpExchange&) {
    HttpReply reply;
    reply.status = 404;
    reply.reason = "Not Found";
    reply.pieces = {R"({"detail":"Not found"})"};
    return reply;
  }};
  testing::HostUnderTest host{app.origin()};
};

Run* run = nullptr;

testing::PageDriver& pages() {
  return run->host.pages;
}

QWidget* native(std::string_view label) {
  return pages().window(label).native();
}

bool has_window(std::string_view label) {
  return run->host.runtime.find_window(label) != nullptr;
}
runtime::WindowState state_of(std::string_view label) {
  return run->host.runtime.find_window(label)->state().value();
}

// What the main page publishes, as the voice publisher would send it.
std::string update_from_main(const Json& snapshot) {
  auto answer = pages().eval(
      "main", "return await window.__ORVANE_IPC__.invoke('call_surface_update', {snapshot: " +
                  snapshot.dump() + "});");
  return answer ? answer->dump() : "rejected: " + answer.error().message;
}

Json offered_call() {
  return Json{{"id", "call-1"},       {"direction", "incoming"},   {"remoteNumber", kNumber},
              {"status", "incoming"}, {"statusLabel", "Incoming"}, {"muted", false},
              {"startedAt", nullptr}, {"originRoute", "/dialer"},  {"alwaysOnTop", false}};
}

TEST(CallControlWindow, AppearsOnlyOnceItsPageHasTheSnapshotAndReportsReady) {
  const std::string main_url = run->app.origin() + "/";
  ASSERT_TRUE(pump_until([&] {
    return state_of("main").url == main_url &&
           pages().value("main", "return !!window.__ORVANE_IPC__ && document.readyState;") ==
               "complete";
  }));
  // The main page hears the call actions the way the publisher does.
  ASSERT_TRUE(
      pages().value("main",
                    "window.__actions = []; const ipc = window.__ORVANE_IPC__;"
                    "const id = ipc.callback((action) => window.__actions.push(action));"
                    "await ipc.invoke('event_listen', {event: 'call-surface:action', handler: "
                    "id}); return true;") == true);

  ASSERT_EQ(update_from_main(offered_call()), "null");
  ASSERT_TRUE(has_window("call-control"));
  const runtime::WindowState created = state_of("call-control");
  EXPECT_FALSE(created.visible) << "its page has not even loaded yet";
  EXPECT_TRUE(created.attention_requested) << "an offered call asks for the user";
  EXPECT_EQ(created.title, "Orvane call");
  EXPECT_EQ(created.inner_size, (runtime::Size{340, 230}));
  EXPECT_FALSE(created.resizable);

  // The snapshot event went out before the page existed: it must fetch the call itself.
  run->call_page.open();
  ASSERT_TRUE(pump_until([] { return state_of("call-control").visible; }));
  // What the window system shows: the window has the focus, and its urgency hint went out with
  // it, for a window manager that keeps the focus where the user is and flashes instead.
  EXPECT_TRUE(pump_until([] { return x11_focused(native("call-control")); }))
      << "the shown window takes the focus it asked for";
  EXPECT_TRUE(x11_urgent(native("call-control"))) << "WM_HINTS of the call-control window";
  EXPECT_FALSE(x11_urgent(native("main")));
  EXPECT_EQ(state_of("call-control").url, run->app.origin() + "/?call_surface=1");
  ASSERT_TRUE(pump_until([] { return pages().shows("call-control", "Incoming call"); }));
  EXPECT_TRUE(pages().shows("call-control", kNumber));
  EXPECT_EQ(pages().value("call-control",
                          "return [...document.querySelectorAll('button')].map((b) => "
                          "b.textContent.trim() || b.title);"),
            (Json::array({"Incoming call" + std::string(kNumber) + "Incoming", "Answer", "Decline",
                          "Open Orvane"})));
}

TEST(CallControlWindow, DeclineBringsTheMainWindowForwardAndTheMainPageReceivesIt) {
  ASSERT_TRUE(run->host.runtime.find_window("main")->hide().ok());
  ASSERT_TRUE(pump_until([] { return !state_of("main").visible; }));

  pages().press("call-control", "Decline");
  ASSERT_TRUE(
      pump_until([] { return pages().value("main", "return window.__actions.length;") == 1; }));
  EXPECT_EQ(pages().value("main", "return window.__actions;"), Json::array({"decline"}));
  EXPECT_TRUE(state_of("main").visible);
  EXPECT_TRUE(pump_until([] { return x11_focused(native("main")); }));
  EXPECT_TRUE(pump_until([] { return !x11_urgent(native("call-control")); }))
      << "the user has had the window in front and moved on";
}

TEST(CallControlWindow, KeepOnTopPinsTheWindowAndTheBoxFollowsTheHostsSnapshot) {
  EXPECT_FALSE(state_of("call-control").always_on_top);
  ASSERT_EQ(
      pages().value("call-control",
                    "const box = document.querySelector('input[type=checkbox]'); box.click(); "
                    "return box.checked;"),
      false)
      << "the box waits for the host";
  ASSERT_TRUE(pump_until([] {
    return pages().value("call-control",
                         "return document.querySelector('input[type=checkbox]').checked;") == true;
  }));
  EXPECT_TRUE(state_of("call-control").always_on_top);
  EXPECT_EQ(pages().value("main", "return window.__actions.at(-1);"),
            (Json{{"type", "always-on-top"}, {"value", true}}));
}

TEST(CallControlWindow, ComesBackWithTheNextSnapshotAfterTheUserClosedIt) {
  pages().window("call-control").native()->close();
  ASSERT_TRUE(pump_until([] { return !state_of("call-control").visible; }));
  ASSERT_EQ(pages().value("call-control", "window.__kept = 7; return window.__kept;"), 7);

  Json answered = offered_call();
  answered["direction"] = "outgoing";
  answered["status"] = "connected";
  answered["statusLabel"] = "Connected";
  answered["alwaysOnTop"] = true;
  ASSERT_EQ(update_from_main(answered), "null");
  ASSERT_TRUE(pump_until([] { return state_of("call-control").visible; }));
  ASSERT_TRUE(pump_until([] { return pages().shows("call-control", "Call in progress"); }));
  EXPECT_TRUE(pages().shows("call-control", "Mute"));
  EXPECT_TRUE(pages().shows("call-control", "End"));
  EXPECT_EQ(pages().value("call-control", "return window.__kept;"), 7)
      << "the same page, not a new one";
}

TEST(CallControlWindow, PagesReceiveTheSnapshotWithItsMembersInTheirFixedOrder) {
  ASSERT_TRUE(
      pages().value("main",
                    "window.__snapshots = []; const ipc = window.__ORVANE_IPC__;"
                    "const id = ipc.callback((s) => window.__snapshots.push(JSON.stringify(s)));"
                    "await ipc.invoke('event_listen', {event: 'call-surface:snapshot', handler: "
                    "id}); return true;") == true);
  // Published in another order, with a member the host does not know.
  const Json published = Json::parse(
      R"({"alwaysOnTop":true,"direction":"outgoing","extra":[1],"id":"call-1","muted":true,)"
      R"("originRoute":"/dialer?tab=keypad#top","remoteNumber":"+1 312-555-0142",)"
      R"("startedAt":1700000000000.5,"status":"connected","statusLabel":"Connected"})");
  const std::string written =
      R"({"id":"call-1","direction":"outgoing","remoteNumber":"+1 312-555-0142",)"
      R"("status":"connected","statusLabel":"Connected","muted":true,"startedAt":1700000000000.5,)"
      R"("originRoute":"/dialer?tab=keypad#top","alwaysOnTop":true})";

  ASSERT_EQ(update_from_main(published), "null");
  ASSERT_TRUE(
      pump_until([] { return pages().value("main", "return window.__snapshots.length;") == 1; }));
  EXPECT_EQ(pages().value("main", "return window.__snapshots[0];"), written) << "the event";
  EXPECT_EQ(pages().value("main",
                          "return JSON.stringify(await "
                          "window.__ORVANE_IPC__.invoke('call_surface_current'));"),
            written)
      << "the answer";
}

TEST(CallControlWindow, HidesWhenTheCallEnds) {
  ASSERT_EQ(update_from_main(nullptr), "null");
  ASSERT_TRUE(pump_until([] { return !state_of("call-control").visible; }));
  EXPECT_EQ(
      pages().value("main", "return await window.__ORVANE_IPC__.invoke('call_surface_current');"),
      nullptr);
}

TEST(Tray, ShowActiveCallDoesNothingWithoutACall) {
  ASSERT_TRUE(run->host.runtime.activate_tray_item("show-call").ok());
  // Let anything the choice might have started take its course.
  ASSERT_EQ(pages().value("call-control", "return 1;"), 1);
  EXPECT_FALSE(state_of("call-control").visible);
}

TEST(Tray, ShowOrvaneBringsBackTheHiddenMainWindowWithTheSamePage) {
  ASSERT_EQ(pages().value("main", "window.__kept = 42; return window.__kept;"), 42);
  pages().window("main").native()->close();
  ASSERT_TRUE(pump_until([] { return !state_of("main").visible; }));

  ASSERT_TRUE(run->host.runtime.activate_tray_item("show").ok());
  ASSERT_TRUE(pump_until([] { return state_of("main").visible; }));
  EXPECT_EQ(pages().value("main", "return window.__kept;"), 42) << "not reloaded";
}

TEST(Tray, QuitEndsTheProgram) {
  ASSERT_TRUE(run->host.runtime.activate_tray_item("quit").ok());
  EXPECT_TRUE(run->host.runtime.exit_requested());
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
  using namespace orvane;
  ::testing::InitGoogleTest(&argc, argv);
  Run state;
  run = &state;
  // The tests end the run themselves, through the tray's "Quit".
  const int result =
      state.host.run_tests({state.app.origin(), state.api.origin(), "voice.test"}, 2);
  state.call_page.open();
  return result;
}
