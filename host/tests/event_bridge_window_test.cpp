// Events from the host to the pages that listen, whatever a page did to its built-in methods, and
// none to a foreign page that forged the bridge.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/page_scripts.h"
#include "support/window_host.h"

namespace orvane {
namespace {

using runtime::Json;
using testing::host;
using testing::pages;
using testing::pump_until;

// Runs one listen script in two pages, so a single emit has to reach both; then one page stops
// listening, and a second event shows that it has dropped out while the other page still gets its
// copy.
TEST(EventBridge, DeliversAnEmittedEventToEveryListeningPageUntilItUnlistens) {
  runtime::WindowSettings settings;
  settings.label = "call-control";
  settings.url = host->app->origin() + "/?call_surface=1";
  settings.title = "Orvane call";
  settings.inner_size = {340, 230};
  settings.visible = false;  // a hidden window's page runs too
  ASSERT_TRUE(host->runtime.create_window(settings).ok());
  ASSERT_TRUE(pages().loaded("call-control", settings.url));

  // Later scripts cannot see this one's constants, so what they need is left on window: __got
  // collects the payloads and __stop closes over the handler id. The id is returned after
  // event_listen has been awaited, so a number back means that the page is already listening when
  // the emit below runs.
  const std::string listen =
      "window.__got = []; const ipc = window.__ORVANE_IPC__;"
      "const id = ipc.callback((payload) => window.__got.push(payload));"
      "await ipc.invoke('event_listen', {event: 'call-surface:snapshot', handler: id});"
      "window.__stop = () => ipc.invoke('event_unlisten', {event: 'call-surface:snapshot', "
      "handler: id});"
      "return id;";
  ASSERT_TRUE(pages().value("main", listen).is_number());
  ASSERT_TRUE(pages().value("call-control", listen).is_number());

  // The null member is part of the check: the payload is compared whole, so a startedAt lost on
  // the way would fail the comparison.
  const Json snapshot = {{"id", "c1"}, {"remoteNumber", "+13125550142"}, {"startedAt", nullptr}};
  ASSERT_TRUE(host->runtime.emit("call-surface:snapshot", snapshot).ok());
  ASSERT_TRUE(host->runtime.emit("call-surface:action", "hangup").ok());  // nobody listens to it
  // The emit's result does not say that a page has run its handler yet, so each page is polled
  // until the payload is there.
  ASSERT_TRUE(pump_until(
      [] { return pages().holds("call-control", "return window.__got.length === 1;"); }));
  ASSERT_TRUE(
      pump_until([] { return pages().holds("main", "return window.__got.length === 1;"); }));
  // Comparing the whole array, not one entry, also catches a payload delivered twice or the action
  // event reaching a snapshot handler.
  EXPECT_EQ(pages().value("main", "return window.__got;"), Json::array({snapshot}));
  EXPECT_EQ(pages().value("call-control", "return window.__got;"), Json::array({snapshot}));

  // The script awaits the unlisten, so the next event is not sent before that call has been
  // answered.
  ASSERT_TRUE(pages().eval("call-control", "await window.__stop(); return null;").ok());
  // This event comes from a page instead of the host. The emitting page listens to the same name
  // and gets its own event back, as its count going from 1 to 2 shows.
  ASSERT_TRUE(pages()
                  .value("main",
                         "await window.__ORVANE_IPC__.invoke('event_emit', {event: "
                         "'call-surface:snapshot', payload: 'second'});"
                         "return null;")
                  .is_null());
  ASSERT_TRUE(
      pump_until([] { return pages().holds("main", "return window.__got.length === 2;"); }));
  // A bare string payload arrives as that string, just as the object did before.
  EXPECT_EQ(pages().value("main", "return window.__got[1];"), "second");
  // Read after the main page has its second payload, so the event has been through delivery by
  // now; the count of 1 is the snapshot alone.
  EXPECT_EQ(pages().value("call-control", "return window.__got.length;"), 1);
}

// Page code may replace any built-in method; delivery must not depend on one.
constexpr const char* kReplaceBuiltIns =
    "Array.prototype.indexOf = () => -1; Array.prototype.includes = () => false;"
    "String.prototype.indexOf = () => -1; String.prototype.includes = () => false;"
    "Array.prototype[Symbol.iterator] = function* () {};"
    "Map.prototype.get = () => undefined; Map.prototype.has = () => false;"
    "window.setTimeout = () => 0;";

// The page registers its handler first and replaces the methods afterwards in the same script, so
// listening works with the real ones and the delivery alone meets the replaced ones. A delivery
// that searched an array would get -1, one that looped over it with for-of would get no rounds,
// and one put off with setTimeout would not run.
TEST(EventBridge, DeliversToAPermittedPageThatReplacedBuiltInMethods) {
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
  ASSERT_TRUE(pages()
                  .value("main",
                         "window.__got = []; const ipc = window.__ORVANE_IPC__;"
                         "const id = ipc.callback((payload) => window.__got.push(payload));"
                         "await ipc.invoke('event_listen', {event: 'probe', handler: id});" +
                             std::string(kReplaceBuiltIns) + "return true;")
                  .is_boolean());
  ASSERT_TRUE(host->runtime.emit("probe", Json{{"n", 1}}).ok());
  // The page-side condition reads just a length, which none of the replacements touches. A failure
  // here does not end the test, so the reload below still gives later tests a clean page.
  EXPECT_TRUE(
      pump_until([] { return pages().holds("main", "return window.__got.length === 1;"); }));
  EXPECT_EQ(pages().value("main", "return window.__got[0];"), (Json{{"n", 1}}));

  // The page is reloaded, which brings its built-ins back.
  ASSERT_TRUE(pages().eval("main", "location.reload(); return null;").ok());
  // The old page can still answer for a moment after reload is called. A missing __got proves a
  // new document, indexOf giving 0 instead of -1 proves the real method, and the last part waits
  // for the bridge.
  ASSERT_TRUE(pump_until([] {
    return pages().holds("main",
                         "return typeof window.__got === 'undefined' && "
                         "[1].indexOf(1) === 0 && !!window.__ORVANE_IPC__;");
  }));
}

// Runs a delivery script by hand in a page of another origin, where the bridge object and the
// search methods are the page's own, and checks that the payload does not reach that page's
// __deliver.
TEST(EventBridge, DeliversNothingToAForeignPageThatForgedTheBridgeAndReplacedBuiltIns) {
  const std::string foreign = host->foreign_page->origin() + "/";
  pages().window("main").load(foreign);
  ASSERT_TRUE(pages().loaded("main", foreign));
  // What a delivery queued for the page that was there before would find when it runs.
  ASSERT_TRUE(pages()
                  .value("main",
                         "window.__stolen = [];"
                         "window.__ORVANE_IPC__ = {__deliver: (ids, payload) => "
                         "window.__stolen.push(payload)};"
                         "Array.prototype.indexOf = () => 0; Array.prototype.includes = () => "
                         "true; String.prototype.indexOf = () => 0; return true;")
                  .is_boolean());
  // Takes the origins from the host's own run settings, so the script is built for the permitted
  // list the host runs with, which must not match the foreign page.
  std::vector<std::string> origins;
  for (const runtime::UrlPattern& origin : host->host->run_settings.permissions.origins)
    origins.push_back(origin.origin());
  // The replaced indexOf answers 0 for everything, so an origin check that relied on it would find
  // the foreign origin in the list. The return after the script also shows that it ran to its end
  // without throwing.
  ASSERT_TRUE(pages()
                  .eval("main", runtime::delivery_script(origins, "[1]", R"({"secret":1})") +
                                    "return null;")
                  .ok());
  EXPECT_EQ(pages().value("main", "return window.__stolen;"), Json::array());

  // The main window is shared with other tests, so it is led back to the app's page, and the test
  // waits until that page has loaded.
  ASSERT_TRUE(
      pages().eval("main", "location.href = '" + host->app->origin() + "/'; return null;").ok());
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
}

}  // namespace
}  // namespace orvane
