// Window tests: the real Qt WebEngine backend, started the way the program starts, with
// loopback servers as the app origin and the API origin. Run under
// `dbus-run-session -- xvfb-run -a`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QSystemTrayIcon>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/configuration.h"
#include "app/linux_platform.h"
#include "assets/brotli_decompress.h"
#include "runtime/page_scripts.h"
#include "runtime/qt/qt_runtime.h"
#include "support/gate.h"
#include "support/loopback_server.h"
#include "support/page_driver.h"
#include "support/x11_window.h"

namespace orvane {
namespace {

using runtime::Json;
using ::testing::HasSubstr;
using testing::HttpExchange;
using testing::HttpReply;
using testing::LoopbackServer;
using testing::pump_until;
using testing::x11_centre_colour;

// What a frame of another origin inside a permitted page finds of the host, told to its parent.
constexpr const char* kFrameProbe = R"(<!doctype html><html><body><script>
const transport = window.qt && window.qt.webChannelTransport;
let topDocument = 'reachable';
try { void top.document.title; } catch (e) { topDocument = 'blocked'; }
parent.postMessage({ channel: typeof transport, bridge: typeof window.__ORVANE_IPC__,
  topDocument }, '*');
</script></body></html>)";

// Serves two origins: the app's, through app_reply(), and the foreign page's directly. The foreign
// page is therefore the same document at another address, and a difference in what it may do comes
// from its origin. Any path other than the frame probe gets this page with status 200, so a
// mistyped path does not show up as a 404.
HttpReply app_page(const HttpExchange& exchange) {
  if (exchange.target == "/frame-probe")
    return HttpReply{200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, {kFrameProbe}};
  const std::string title =
      exchange.target.starts_with("/?call_surface=1") ? "call control" : "app";
  return HttpReply{
      200,
      "OK",
      {{"Content-Type", "text/html; charset=utf-8"}},
      {"<!doctype html><html><head><title>" + title + "</title></head><body>page</body></html>"}};
}

// The packaged client's own index page, its style sheet and scripts swapped for one module the
// test holds back: what the engine can show of the page before the client's script has run.
std::string held_client_page() {
  // Works on whole lines: a line holding a style sheet or preload link is dropped and one holding
  // the module script is replaced, together with whatever else stands on it. It therefore relies
  // on the build writing each of those tags on a line of its own.
  for (const assets::AssetFile& file : assets::packaged_assets().files) {
    if (file.path != "/index.html") continue;
    auto bytes = assets::decompress_brotli(file);
    // An index page that cannot be unpacked ends the search and is reported by the same failure as
    // a missing one.
    if (!bytes) break;
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    std::string page;
    for (std::string line; std::getline(lines, line);) {
      // The loopback app origin has no copies of these files; it would answer such a path with its
      // plain HTML page.
      if (line.find("rel=\"stylesheet\"") != std::string::npos ||
          line.find("rel=\"modulepreload\"") != std::string::npos)
        continue;
      // app_reply() serves this script and holds its second piece until client_script_gate opens.
      if (line.find("<script type=\"module\"") != std::string::npos)
        line = R"(<script type="module" src="/held-client.js"></script>)";
      page += line + "\n";
    }
    return page;
  }
  ADD_FAILURE() << "the web build has no /index.html";
  return "";
}

// The one environment of all the tests: loopback servers, the prepared host and the started
// runtime live from SetUp() to TearDown(). Tests share its windows as well, so a test that
// resizes, hides or navigates the main window has to put it back for those that follow.
class Host : public ::testing::Environment {
 public:
  // The servers come first because their origins are part of the configuration that prepare_host()
  // receives, and the runtime starts last, with the settings that prepare_host() produced. A fatal
  // failure here keeps gtest from running the tests, which could do nothing without a started
  // runtime.
  void SetUp() override {
    app = std::make_unique<LoopbackServer>(
        [this](const HttpExchange& exchange) { return app_reply(exchange); });
    foreign_page = std::make_unique<LoopbackServer>(app_page);
    // Gives the same answer to any request. What matters is its request count, which the tests
    // expect to stay at 0.
    elsewhere = std::make_unique<LoopbackServer>([](const HttpExchange&) {
      return HttpReply{200, "OK", {}, {"secret"}};
    });
    api = std::make_unique<LoopbackServer>(
        [this](const HttpExchange& exchange) { return api_reply(exchange); });

    platform = std::make_unique<app::Platform>(app::linux_platform(runtime));
    auto prepared = app::prepare_host({app->origin(), api->origin(), "voice.test"}, *platform);
    ASSERT_TRUE(prepared.ok()) << prepared.error().message;
    host = std::move(*prepared);
    auto started = runtime.start(host->run_settings);
    ASSERT_TRUE(started.ok()) << started.error().message;
  }

  void TearDown() override {
    // The gates open first: a reply may still be waiting at one, for instance when a test failed
    // before opening it, and its server could not finish.
    stream_gate.open();
    held_gate.open();
    client_script_gate.open();
    host.reset();
    // The windows and the engine go while the process still has all it had: at exit, Qt's own
    // statics may be gone before them.
    runtime_owner.reset();
  }

  // Targets are compared whole, query string included, so "/held-client?x" would get the ordinary
  // page.
  HttpReply app_reply(const HttpExchange& exchange) {
    if (exchange.target == "/held-client") {
      return HttpReply{
          200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, {held_client_page()}};
    }
    if (exchange.target == "/held-client.js") {
      // Pieces are counted from 0. The first, a script comment, leaves at once; the second, which
      // sets the flag, waits for the gate. The engine thus has a script that has started to arrive
      // but cannot run, since a module runs only once it is complete.
      HttpReply reply{200,
                      "OK",
                      {{"Content-Type", "text/javascript"}},
                      {"// the client\n", "window.__clientRan = true;\n"}};
      reply.before_piece = [this](std::size_t piece) {
        if (piece == 1) client_script_gate.wait();
      };
      return reply;
    }
    return app_page(exchange);
  }

  // Each path plays one server behaviour that a test needs: a stream, a body that hangs, a
  // refusal, a redirect and an echo. Other targets get a 404.
  HttpReply api_reply(const HttpExchange& exchange) {
    if (exchange.target == "/api/stream") {
      HttpReply reply{200,
                      "OK",
                      {{"Content-Type", "text/event-stream"}},
                      {"data: {\"n\":1}\n\n", "data: {\"n\":2}\n\n", "data: {\"n\":3}\n\n"}};
      // The second piece waits until the page has read the first: the body really streams.
      reply.before_piece = [this](std::size_t piece) {
        if (piece == 1) stream_gate.wait();
      };
      return reply;
    }
    // Only TearDown() opens this gate, so while tests run the body stops after "first". A page
    // that reads on is left waiting until it gives up by itself, which is what the abort test
    // needs.
    if (exchange.target == "/api/held") {
      HttpReply reply{200, "OK", {{"Content-Type", "text/plain"}}, {"first", "second"}};
      reply.before_piece = [this](std::size_t piece) {
        if (piece == 1) held_gate.wait();
      };
      return reply;
    }
    if (exchange.target == "/api/events-refused") {
      return HttpReply{401,
                       "Unauthorized",
                       {{"Content-Type", "application/json"}},
                       {R"({"detail":"Not signed in"})"}};
    }
    if (exchange.target == "/api/redirect-out") {
      // Starts at a permitted address and points to one outside the fetch scope. The origin is
      // read when the request comes, long after SetUp() has made that server.
      return HttpReply{302, "Found", {{"Location", elsewhere->origin() + "/api/leak"}}, {""}};
    }
    if (exchange.target == "/api/echo") {
      // Sends back what arrived, so a test can compare it with what the page asked for. A header
      // that was not sent appears as an empty string; X-Echo gives the page a response header to
      // look for.
      const Json echo = {{"method", exchange.method},
                         {"authorization", exchange.header("authorization")},
                         {"contentType", exchange.header("content-type")},
                         {"body", exchange.body}};
      return HttpReply{
          200, "OK", {{"Content-Type", "application/json"}, {"X-Echo", "1"}}, {echo.dump()}};
    }
    return HttpReply{404, "Not Found", {}, {"{}"}};
  }

  // Held by pointer so that TearDown() can destroy the runtime at a chosen moment instead of
  // leaving it to the destructor.
  std::unique_ptr<runtime::qt::QtRuntime> runtime_owner =
      std::make_unique<runtime::qt::QtRuntime>();
  // Bound to the object above when the Host is built, so runtime_owner has to be declared first.
  // Once TearDown() has reset the owner, this reference must not be used.
  runtime::qt::QtRuntime& runtime = *runtime_owner;
  std::unique_ptr<app::Platform> platform;
  std::unique_ptr<app::PreparedHost> host;
  std::unique_ptr<LoopbackServer> app;
  std::unique_ptr<LoopbackServer> api;
  std::unique_ptr<LoopbackServer> elsewhere;
  std::unique_ptr<LoopbackServer> foreign_page;
  // Let the test hold a streamed response between its pieces.
  testing::Gate stream_gate;
  testing::Gate held_gate;
  testing::Gate client_script_gate;
};

// Null until main() creates it. The helpers below use it unchecked, so they belong in running
// tests and not in static initialisers.
Host* host = nullptr;

testing::PageDriver& pages() {
  // Built on the first call, because it needs host->runtime, and then shared by the tests.
  static testing::PageDriver driver(host->runtime);
  return driver;
}

runtime::WindowState state_of(std::string_view label) {
  // The window must exist: find_window() answers null for an unknown label, and that is not
  // checked here.
  return host->runtime.find_window(label)->state().value();
}

// Opens another window of the program on `url`, titled as it is labelled.
bool open_window(const std::string& label, const std::string& url, runtime::Size size) {
  runtime::WindowSettings settings;
  settings.label = label;
  settings.url = url;
  settings.title = label;
  settings.inner_size = size;
  // True says that the window was created, not that its page has loaded; the caller waits for that
  // itself.
  return host->runtime.create_window(settings).ok();
}

// Every command a permitted page may call, with plausible arguments.
std::vector<std::pair<std::string, Json>> every_command() {
  // The names come from the runtime, so a newly registered command is covered without a change
  // here. One argument object serves them all, with the keys different commands look for, and its
  // URL lies inside the fetch scope: a refusal should be about who calls, not about what was
  // passed.
  std::vector<std::pair<std::string, Json>> calls;
  for (const std::string& command : host->runtime.command_names()) {
    calls.emplace_back(command, Json{{"rid", 1},
                                     {"event", "e"},
                                     {"handler", 1},
                                     {"method", "GET"},
                                     {"url", host->api->origin() + "/api/echo"},
                                     {"snapshot", nullptr}});
  }
  return calls;
}

// A script calling every command through the page's bridge; answers the rejection texts.
std::string call_every_command_script() {
  // The calls are awaited one after another, so there is one entry per command, in the order of
  // every_command(). A call that goes through leaves "allowed" and its name, which matches no
  // refusal text the tests look for.
  return "const ipc = window.__ORVANE_IPC__; const out = [];"
         "for (const [cmd, args] of " +
         Json(every_command()).dump() +
         ") {"
         "  try { await ipc.invoke(cmd, args); out.push('allowed ' + cmd); } catch (e) { "
         "out.push(String(e)); } }"
         "return out;";
}

// Checks the size from both sides: 460 by 760 in the window's state and again in the page's own
// viewport. It needs the main window in its starting size and place, which later tests restore
// when they change them.
TEST(MainWindow, OpensAt460By760WithTheTitleOrvaneOnTheAppOrigin) {
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
  const runtime::WindowState state = state_of("main");
  EXPECT_EQ(state.title, "Orvane");
  EXPECT_EQ(state.inner_size, (runtime::Size{460, 760}));
  EXPECT_TRUE(state.visible);
  EXPECT_TRUE(state.resizable);
  EXPECT_EQ(pages().value("main", "return [window.innerWidth, window.innerHeight];"),
            Json::array({460, 760}));
  EXPECT_EQ(pages().value("main", "return typeof window.__ORVANE_IPC__;"), "object");
}

TEST(MainWindow, ShowsTheUnreadCountInItsTitleAndOnTheTray) {
  QWidget* main = pages().window("main").native();
  host->runtime.show_unread("(3) Orvane", "Orvane: 3 unread", true);
  // The title travels through the X server, so the test polls for it instead of reading it once.
  EXPECT_TRUE(pump_until([main] { return testing::x11_title(main) == "(3) Orvane"; }))
      << testing::x11_title(main);
  // Without a tray so far, the call above had just the window title to change. The tray is created
  // here and the count shown again, so that the tooltip and the icon are set on it.
  if (host->runtime.tray() == nullptr) {
    runtime::TraySettings tray;
    tray.id = "orvane-tray";
    ASSERT_TRUE(host->runtime.create_tray(tray, nullptr).ok());
    host->runtime.show_unread("(3) Orvane", "Orvane: 3 unread", true);
  }
  EXPECT_EQ(host->runtime.tray()->toolTip().toStdString(), "Orvane: 3 unread");
  // Kept as pixels while the count is shown, to compare with the icon after it is cleared.
  const QImage marked = host->runtime.tray()->icon().pixmap(64, 64).toImage();

  host->runtime.show_unread("Orvane", "Orvane", false);
  EXPECT_TRUE(pump_until([main] { return testing::x11_title(main) == "Orvane"; }));
  EXPECT_EQ(host->runtime.tray()->toolTip().toStdString(), "Orvane");
  // The dot is the only difference between the two icons.
  EXPECT_NE(host->runtime.tray()->icon().pixmap(64, 64).toImage(), marked);
}

TEST(MainWindow, CannotBeMadeSmallerThan360By560) {
  QWidget* window = pages().window("main").native();
  // Below the minimum in both directions: 200 by 200 has to end as 360 by 560, in the page and in
  // the window's state alike.
  window->resize(200, 200);
  // The page learns of a resize some time after the widget, so its width is polled before the
  // exact values are compared.
  ASSERT_TRUE(
      pump_until([] { return pages().holds("main", "return window.innerWidth === 360;"); }));
  EXPECT_EQ(pages().value("main", "return [window.innerWidth, window.innerHeight];"),
            Json::array({360, 560}));
  EXPECT_EQ(state_of("main").inner_size, (runtime::Size{360, 560}));

  // Back to the starting size, which later tests expect, with a wait until the page has it.
  window->resize(460, 760);
  ASSERT_TRUE(
      pump_until([] { return pages().holds("main", "return window.innerHeight === 760;"); }));
}

TEST(MainWindow, HidesOnACloseRequestAndKeepsItsPageWhileTheProcessRuns) {
  // A value on the page's window object outlives hiding and showing but not a reload, so finding
  // 42 again at the end proves it is the same document.
  ASSERT_EQ(pages().value("main", "window.__kept = 42; return window.__kept;"), 42);
  // Goes through the widget's close, as a click on the window's close button would, and so through
  // the program's rule for close requests.
  pages().window("main").native()->close();
  ASSERT_TRUE(pump_until([] { return !state_of("main").visible; }));
  EXPECT_NE(host->runtime.find_window("main"), nullptr);
  // Hiding the main window must not count as the end of the program.
  EXPECT_FALSE(host->runtime.exit_requested());

  ASSERT_TRUE(host->runtime.find_window("main")->show().ok());
  ASSERT_TRUE(pump_until([] { return state_of("main").visible; }));
  EXPECT_EQ(pages().value("main", "return window.__kept;"), 42);  // the same page, not reloaded
}

TEST(MainWindow, ReachesTheXServerWithThePageAndStartsNoGlDriverInTheProgram) {
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
  QWidget* window = pages().window("main").native();
  // 18, 52 and 86 are 0x12, 0x34 and 0x56, so the X server should show 0x123456. The page's one
  // word sits at the top left, which leaves plain background at the centre where the pixel is
  // read.
  pages().value("main", "document.documentElement.style.background = 'rgb(18, 52, 86)';");
  EXPECT_TRUE(pump_until([window] { return x11_centre_colour(window) == 0x123456; }))
      << "the X server shows " << std::hex << x11_centre_colour(window);
  pages().value("main", "document.documentElement.style.background = '';");

  // The engine draws in software here; a GL driver in the program would only cost memory and
  // start-up (a software rasteriser and LLVM).
  std::ifstream maps("/proc/self/maps");
  // Lists the files mapped into this process alone; the engine's helper processes have maps of
  // their own and are not looked at.
  std::vector<std::string> drivers;
  for (std::string line; std::getline(maps, line);) {
    // The path is the last field of a maps line, so the text after the last space names the
    // library in the failure message.
    if (line.find("/dri/") != std::string::npos || line.find("libLLVM") != std::string::npos ||
        line.find("libEGL_mesa") != std::string::npos)
      drivers.push_back(line.substr(line.rfind(' ') + 1));
  }
  EXPECT_THAT(drivers, ::testing::IsEmpty());
}

TEST(FetchBridge, LetsAPageReadAStreamedBodyFromTheApiOrigin) {
  const std::string url = host->api->origin() + "/api/stream";
  // A fetch takes three calls: http_fetch returns a request id, http_fetch_send trades it for the
  // head with a second id for the body, and http_fetch_read_body returns a chunk. The last byte of
  // a chunk is a flag, 0 for data and 1 for the end, so the text is the chunk without it. The
  // body's id is left on the window object for the second script below.
  const Json first = pages().value(
      "main",
      "const ipc = window.__ORVANE_IPC__;"
      "const rid = await ipc.invoke('http_fetch', {method: 'GET', url: '" +
          url +
          "',"
          "  headers: [['Authorization', 'Bearer t0k']], body: null});"
          "const head = await ipc.invoke('http_fetch_send', {rid});"
          "window.__body = head.rid;"
          "const chunk = await ipc.invoke('http_fetch_read_body', {rid: head.rid});"
          "return {status: head.status, statusText: head.statusText, url: head.url,"
          "  type: head.headers.find(([k]) => k.toLowerCase() === 'content-type')[1], "
          "bytes: chunk instanceof Uint8Array,"
          "  flag: chunk[chunk.length - 1], text: new "
          "TextDecoder().decode(chunk.subarray(0, chunk.length - 1))};");
  EXPECT_EQ(first["status"], 200);
  EXPECT_EQ(first["statusText"], "OK");
  EXPECT_EQ(first["url"], url);
  EXPECT_EQ(first["type"], "text/event-stream");
  EXPECT_EQ(first["bytes"], true);
  EXPECT_EQ(first["flag"], 0);
  EXPECT_EQ(first["text"], "data: {\"n\":1}\n\n");  // read before the server sent the rest

  // Opened only after the first event has been checked. Had the host waited for the whole body,
  // the read above could not have returned.
  host->stream_gate.open();
  // Joins the chunks up to the one flagged 1, since how the remaining bytes are divided into
  // chunks is not fixed. "ended" is true when that last chunk holds the flag byte and nothing
  // more.
  const Json rest = pages().value(
      "main",
      "const ipc = window.__ORVANE_IPC__; let text = '';"
      "for (;;) { const chunk = await ipc.invoke('http_fetch_read_body', {rid: window.__body});"
      "  if (chunk[chunk.length - 1] === 1) return {text, ended: chunk.length === 1};"
      "  text += new TextDecoder().decode(chunk.subarray(0, chunk.length - 1)); }");
  EXPECT_EQ(rest["text"], "data: {\"n\":2}\n\ndata: {\"n\":3}\n\n");
  EXPECT_EQ(rest["ended"], true);
  EXPECT_EQ(host->api->exchanges().back().header("authorization"), "Bearer t0k");
}

TEST(FetchBridge, SendsTheMethodHeadersAndBodyAsGiven) {
  // The body crosses the bridge as a plain array of byte values, here the seven bytes of {"a":1}.
  // The loop then collects the answer until a chunk ends in 1.
  const Json echo = pages().value(
      "main",
      "const ipc = window.__ORVANE_IPC__;"
      "const rid = await ipc.invoke('http_fetch', {method: 'POST', url: '" +
          host->api->origin() +
          "/api/echo',"
          "  headers: [['Content-Type', 'application/json']], body: Array.from(new "
          "TextEncoder().encode('{\"a\":1}'))});"
          "const head = await ipc.invoke('http_fetch_send', {rid}); let text = '';"
          "for (;;) { const c = await ipc.invoke('http_fetch_read_body', {rid: head.rid});"
          "  if (c[c.length - 1] === 1) break; text += new TextDecoder().decode(c.subarray(0, "
          "c.length - 1)); }"
          "return JSON.parse(text);");
  // The empty authorization shows that the host adds no such header of its own.
  EXPECT_EQ(echo, (Json{{"method", "POST"},
                        {"authorization", ""},
                        {"contentType", "application/json"},
                        {"body", "{\"a\":1}"}}));
}

TEST(FetchBridge, RefusesEveryOtherAddressAndSendsItNothing) {
  const std::string other = host->elsewhere->origin();
  const std::string api_port = std::to_string(host->api->port());
  // Four ways to be outside the scope: another port; the API's address placed before the @, where
  // it is mere user information and the real target is the other port; another host name for this
  // machine; and the API's own host and port under another scheme.
  const std::vector<std::string> urls = {
      other + "/api/x",
      "http://127.0.0.1:" + api_port + "@127.0.0.1:" + std::to_string(host->elsewhere->port()) +
          "/",
      "http://localhost:" + std::to_string(host->elsewhere->port()) + "/api/x",
      "https://127.0.0.1:" + api_port + "/api/x",
  };
  // The addresses are refused by http_fetch itself. The redirect differs: its first address is in
  // scope, so http_fetch accepts it and the refusal comes from http_fetch_send.
  const Json refusals = pages().value(
      "main",
      "const out = [];"
      "for (const url of " +
          Json(urls).dump() +
          ") {"
          "  try { await window.__ORVANE_IPC__.invoke('http_fetch', {method: 'GET', url}); "
          "out.push('sent ' + url); }"
          "  catch (e) { out.push(String(e)); } }"
          "const rid = await window.__ORVANE_IPC__.invoke('http_fetch', {method: 'GET', url: '" +
          host->api->origin() +
          "/api/redirect-out'});"
          "try { await window.__ORVANE_IPC__.invoke('http_fetch_send', {rid}); "
          "out.push('followed'); }"
          "catch (e) { out.push(String(e)); }"
          "return out;");
  // Four addresses and the redirect make five entries; the count also guards the indexing below.
  ASSERT_EQ(refusals.size(), urls.size() + 1);
  for (std::size_t i = 0; i < urls.size(); ++i) {
    EXPECT_THAT(refusals[i].get<std::string>(),
                HasSubstr("invalid argument url of command http_fetch"))
        << urls[i];
  }
  EXPECT_EQ(refusals.back(), "redirect outside the fetch scope was refused");
  // Error texts alone would not show that no request left the host; the other server's own count
  // does.
  EXPECT_EQ(host->elsewhere->requests(), 0);
}

TEST(Permissions, RefuseEveryCommandToAPageAtAnotherOrigin) {
  const std::string foreign = host->foreign_page->origin() + "/";
  // Loaded into the window labelled main, which is permitted to call. What remains to refuse the
  // page is its origin.
  pages().window("main").load(foreign);
  ASSERT_TRUE(pages().loaded("main", foreign));
  EXPECT_EQ(pages().value("main", "return typeof window.__ORVANE_IPC__;"), "undefined");

  // Nothing in the page's world reaches the host: there is no message channel, and no relay
  // takes a call handed over as the bridge hands them.
  EXPECT_EQ(pages().value("main", "return typeof (window.qt && window.qt.webChannelTransport);"),
            "undefined");
  // dispatchEvent() returns false when a listener cancels a cancelable event. True therefore means
  // that nothing in this page took the call.
  EXPECT_EQ(pages().value("main",
                          "return document.dispatchEvent(new CustomEvent('orvane-ipc-call', "
                          "{detail: '1\\n{\"cmd\":\"window_show\",\"args\":{}}', "
                          "cancelable: true}));"),
            true);

  // Code that got into the relay's world anyway goes straight to the message channel, even with
  // the run's token in hand: the host checks the sender's origin itself.
  const Json answers = pages().value(
      "main",
      "const channel = await new Promise((resolve) => new QWebChannel(qt.webChannelTransport,"
      "  (c) => resolve(c.objects.orvane)));"
      "const waiting = {}; channel.answered.connect((id, text) => waiting[id](text));"
      "const post = (id, message) => new Promise((resolve) => { waiting[id] = resolve;"
      "  channel.post(id, message); });"
      "const out = []; let n = 0;"
      "for (const [cmd, args] of " +
          Json(every_command()).dump() +
          ") {"
          "  for (const token of ['guess', " +
          Json(host->runtime.bridge_token()).dump() +
          "]) {"
          "    n += 1; const text = await post(String(n), JSON.stringify({token, cmd, args}));"
          "    out.push(JSON.parse(text.slice(1))); } }"
          "return out;",
      runtime::qt::QtRuntime::bridge_world());
  // Two answers per command, so the loop below cannot pass by having nothing to look at.
  ASSERT_EQ(answers.size(), 2 * host->runtime.command_names().size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    ASSERT_TRUE(answers[i].contains("err")) << answers[i];
    // Even positions hold the made-up token and fail on the token. Odd ones hold the real token,
    // get past that check and fail on the origin: answers 0 and 1 are the same command refused for
    // two different reasons.
    EXPECT_THAT(answers[i]["err"].get<std::string>(),
                HasSubstr(i % 2 == 0 ? "did not come through the host's bridge"
                                     : "not allowed from this page's origin"));
  }
  EXPECT_EQ(host->elsewhere->requests(), 0);

  // Brings the main window back to the app origin for the tests that follow.
  ASSERT_TRUE(
      pages().eval("main", "location.href = '" + host->app->origin() + "/'; return null;").ok());
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
}

TEST(Permissions, GiveAFrameOfAnotherOriginInsideThePageNoWayToTheHost) {
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
  // The listener is in place before the frame is added, so its report cannot be missed. The frame
  // loads from the foreign server, which makes it cross-origin inside a page that is itself
  // permitted.
  const Json found =
      pages().value("main",
                    "const report = new Promise((resolve) => window.addEventListener('message', "
                    "(event) => resolve(event.data), { once: true }));"
                    "const frame = document.createElement('iframe');"
                    "frame.src = " +
                        Json(host->foreign_page->origin() + "/frame-probe").dump() +
                        ";"
                        "document.body.append(frame);"
                        "return await report;");
  // "undefined" twice means that the frame sees neither the message channel nor the bridge,
  // although its parent has the bridge. "blocked" confirms that it really is of another origin,
  // since reading the top document threw.
  EXPECT_EQ(found,
            Json({{"channel", "undefined"}, {"bridge", "undefined"}, {"topDocument", "blocked"}}));
}

TEST(Permissions, RefuseEveryCommandToAWindowWithAnotherLabel) {
  // The page is at the permitted app origin, so the window's label is the one thing left to refuse
  // it for.
  ASSERT_TRUE(open_window("other", host->app->origin() + "/", {300, 300}));
  ASSERT_TRUE(pages().loaded("other", host->app->origin() + "/"));
  const Json answers = pages().value("other", call_every_command_script());
  // One answer per command; without this check an empty list would pass the loop.
  ASSERT_EQ(answers.size(), host->runtime.command_names().size());
  for (const Json& answer : answers)
    EXPECT_THAT(answer.get<std::string>(), HasSubstr("is not allowed in window other"));
}

TEST(EventBridge, DeliversAnEmittedEventToEveryListeningPageUntilItUnlistens) {
  runtime::WindowSettings settings;
  settings.label = "call-control";
  settings.url = host->app->origin() + "/?call_surface=1";
  settings.title = "Orvane call";
  settings.inner_size = {340, 230};
  settings.visible = false;  // a hidden window's page runs too
  // This window stays open after the test, hidden, and open_packaged() later finds it by its
  // label.
  ASSERT_TRUE(host->runtime.create_window(settings).ok());
  ASSERT_TRUE(pages().loaded("call-control", settings.url));

  // Run in both pages. callback() turns the function into a number that can cross the bridge,
  // event_listen registers that number, and __stop keeps it for unlistening later. Payloads
  // collect in __got, where the test can count them.
  const std::string listen =
      "window.__got = []; const ipc = window.__ORVANE_IPC__;"
      "const id = ipc.callback((payload) => window.__got.push(payload));"
      "await ipc.invoke('event_listen', {event: 'call-surface:snapshot', handler: id});"
      "window.__stop = () => ipc.invoke('event_unlisten', {event: 'call-surface:snapshot', "
      "handler: id});"
      "return id;";
  ASSERT_TRUE(pages().value("main", listen).is_number());
  ASSERT_TRUE(pages().value("call-control", listen).is_number());

  const Json snapshot = {{"id", "c1"}, {"remoteNumber", "+13125550142"}, {"startedAt", nullptr}};
  ASSERT_TRUE(host->runtime.emit("call-surface:snapshot", snapshot).ok());
  ASSERT_TRUE(host->runtime.emit("call-surface:action", "hangup").ok());  // nobody listens to it
  // emit() returns before the pages have run the delivery, so each page is polled for it.
  ASSERT_TRUE(pump_until(
      [] { return pages().holds("call-control", "return window.__got.length === 1;"); }));
  ASSERT_TRUE(
      pump_until([] { return pages().holds("main", "return window.__got.length === 1;"); }));
  // Exactly one element: the snapshot arrived once, with its null intact, and the action event did
  // not arrive at all.
  EXPECT_EQ(pages().value("main", "return window.__got;"), Json::array({snapshot}));
  EXPECT_EQ(pages().value("call-control", "return window.__got;"), Json::array({snapshot}));

  // The script waits for event_unlisten to be answered, so the next event is sent after the
  // listener is gone.
  ASSERT_TRUE(pages().eval("call-control", "await window.__stop(); return null;").ok());
  ASSERT_TRUE(pages()
                  .value("main",
                         "await window.__ORVANE_IPC__.invoke('event_emit', {event: "
                         "'call-surface:snapshot', payload: 'second'});"
                         "return null;")
                  .is_null());
  // This second event came from the page through event_emit, not from the host, and it returns to
  // the page that sent it because that page still listens.
  ASSERT_TRUE(
      pump_until([] { return pages().holds("main", "return window.__got.length === 2;"); }));
  EXPECT_EQ(pages().value("main", "return window.__got[1];"), "second");
  EXPECT_EQ(pages().value("call-control", "return window.__got.length;"), 1);
}

// Page code may replace any built-in method; delivery must not depend on one.
constexpr const char* kReplaceBuiltIns =
    "Array.prototype.indexOf = () => -1; Array.prototype.includes = () => false;"
    "String.prototype.indexOf = () => -1; String.prototype.includes = () => false;"
    "Array.prototype[Symbol.iterator] = function* () {};"
    "Map.prototype.get = () => undefined; Map.prototype.has = () => false;"
    "window.setTimeout = () => 0;";

TEST(EventBridge, DeliversToAPermittedPageThatReplacedBuiltInMethods) {
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
  // The page registers its listener first and replaces the methods afterwards, so the event below
  // is delivered among the replacements.
  ASSERT_TRUE(pages()
                  .value("main",
                         "window.__got = []; const ipc = window.__ORVANE_IPC__;"
                         "const id = ipc.callback((payload) => window.__got.push(payload));"
                         "await ipc.invoke('event_listen', {event: 'probe', handler: id});" +
                             std::string(kReplaceBuiltIns) + "return true;")
                  .is_boolean());
  ASSERT_TRUE(host->runtime.emit("probe", Json{{"n", 1}}).ok());
  EXPECT_TRUE(
      pump_until([] { return pages().holds("main", "return window.__got.length === 1;"); }));
  EXPECT_EQ(pages().value("main", "return window.__got[0];"), (Json{{"n", 1}}));

  // The page is reloaded, which brings its built-ins back.
  ASSERT_TRUE(pages().eval("main", "location.reload(); return null;").ok());
  // Three signs of the new document: the marker is gone, indexOf works again and the bridge is
  // present. Waiting for them keeps later scripts from running in the old page.
  ASSERT_TRUE(pump_until([] {
    return pages().holds("main",
                         "return typeof window.__got === 'undefined' && "
                         "[1].indexOf(1) === 0 && !!window.__ORVANE_IPC__;");
  }));
}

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
  // The origins the run really permits; the foreign page's is not among them.
  std::vector<std::string> origins;
  for (const runtime::UrlPattern& origin : host->host->run_settings.permissions.origins)
    origins.push_back(origin.origin());
  // Runs the delivery script in the foreign page by hand. The page's own __deliver would record
  // the payload if it were called, and its indexOf and includes report a match for anything, so
  // the script must compare the origin without them.
  ASSERT_TRUE(pages()
                  .eval("main", runtime::delivery_script(origins, "[1]", R"({"secret":1})") +
                                    "return null;")
                  .ok());
  // Empty means that the script stopped at its origin check, before it touched the page's bridge
  // object.
  EXPECT_EQ(pages().value("main", "return window.__stolen;"), Json::array());

  // Back to the app origin, with a new document that has its built-ins again.
  ASSERT_TRUE(
      pages().eval("main", "location.href = '" + host->app->origin() + "/'; return null;").ok());
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
}

// The client has rendered over the page's loading placeholder.
constexpr const char* kClientRendered =
    "const root = document.getElementById('root');"
    "return !!root && root.children.length > 0 && !root.textContent.includes('Loading Orvane');";

// Loads an address of the local origin in the call-control window, one permitted to call.
bool open_packaged(const std::string& url) {
  // Works whether or not the window exists. EventBridge leaves it hidden on another page, so it is
  // shown and given the new address; when these tests run without that one, it is created here.
  // Either way the function returns after waiting for the page.
  runtime::Window* window = host->runtime.find_window("call-control");
  if (window == nullptr) {
    runtime::WindowSettings settings;
    settings.label = "call-control";
    settings.url = url;
    settings.title = "Orvane call";
    settings.inner_size = {460, 760};
    if (!host->runtime.create_window(settings).ok()) return false;
  } else {
    (void)window->show();
    pages().window("call-control").load(url);
  }
  return pages().loaded("call-control", url);
}

// Has to run before the fetch tests below, which evaluate their scripts in the call-control window
// and expect it to be at the local origin already.
TEST(PackagedClient, LoadsAtTheLocalOriginUnderTheContentSecurityPolicy) {
  ASSERT_TRUE(open_packaged("orvane://localhost/"));
  EXPECT_EQ(pages().value("call-control", "return [location.origin, isSecureContext];"),
            Json::array({"orvane://localhost", true}));
  EXPECT_EQ(pages().value("call-control", "return typeof window.__ORVANE_IPC__;"), "object");
  // Rendering comes first: until the client has replaced the placeholder, the text checked next
  // could not tell whether it crashed.
  EXPECT_TRUE(pump_until([] { return pages().holds("call-control", kClientRendered); }));
  EXPECT_THAT(pages().value("call-control", "return document.body.textContent;").get<std::string>(),
              ::testing::Not(HasSubstr("Orvane crashed")));
  // The policy came with the page: it has no 'unsafe-eval'.
  EXPECT_EQ(pages().value("call-control",
                          "try { eval('1'); return 'evaluated'; } catch (e) { return e.name; }"),
            "EvalError");
}

// The client's own fetch module, as the build packed it. (Imported by full address: a script the
// host evaluates has no base address to resolve a path against.)
std::string packaged_module(std::string_view prefix) {
  // The build puts a varying part between the prefix and ".js", so the first file that fits both
  // ends is taken. With none, the failure is recorded and the empty result makes the import fail
  // too.
  for (const assets::AssetFile& file : assets::packaged_assets().files) {
    if (file.path.starts_with(prefix) && file.path.ends_with(".js")) return std::string(file.path);
  }
  ADD_FAILURE() << "the web build has no module " << prefix << "*.js";
  return "";
}

TEST(PackagedClient, FetchesFromTheApiOriginWithItsOwnFetchModule) {
  const std::string module = packaged_module("/assets/http-");
  // Goes through the client's fetch module instead of the raw bridge calls, so the Response it
  // builds is tested as well. The clone is taken before json() uses up the body, since a response
  // whose body has been read cannot be cloned.
  const Json answer = pages().value(
      "call-control",
      "const { hostFetch } = await import(location.origin + '" + module +
          "');"
          "const response = await hostFetch('" +
          host->api->origin() +
          "/api/echo', {method: 'POST',"
          "  headers: {Authorization: 'Bearer t0k'}, body: JSON.stringify({a: 1})});"
          "const copy = response.clone();"
          "return {status: response.status, ok: response.ok, url: response.url, echo: await "
          "response.json(),"
          "  copy: [copy.status, copy.statusText, copy.url, copy.headers.get('x-echo')]};");
  EXPECT_EQ(answer["status"], 200);
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["url"], host->api->origin() + "/api/echo");
  // The page set no content type. text/plain;charset=UTF-8 is what the fetch standard gives a
  // string body, so the module keeps to that rule.
  EXPECT_EQ(answer["echo"], (Json{{"method", "POST"},
                                  {"authorization", "Bearer t0k"},
                                  {"contentType", "text/plain;charset=UTF-8"},
                                  {"body", "{\"a\":1}"}}));
  // A plain Response built by a script has an empty url, and a clone could lose it; the copy must
  // still report the address, status and headers.
  EXPECT_EQ(answer["copy"], Json::array({200, "OK", host->api->origin() + "/api/echo", "1"}));
}

TEST(PackagedClient, EndsTheBodyWithRequestCancelledWhenTheReadIsAborted) {
  const std::string module = packaged_module("/assets/http-");
  // Taken as the starting point because earlier tests may have left requests open; what counts is
  // that this one adds none in the end.
  const std::size_t before = host->host->fetch_bridge->open_requests();
  // The server sends "first" and then holds the rest, so the second read is certain to be pending
  // when abort() is called. That pending read has to fail with an Error, not finish as if the body
  // had ended.
  const Json answer = pages().value(
      "call-control",
      "const { hostFetch } = await import(location.origin + '" + module +
          "');"
          "const controller = new AbortController();"
          "const response = await hostFetch('" +
          host->api->origin() +
          "/api/held', {signal: controller.signal});"
          "const reader = response.body.getReader();"
          "const first = new TextDecoder().decode((await reader.read()).value);"
          "const waiting = reader.read(); controller.abort();"
          "try { await waiting; return {first, error: 'none'}; }"
          "catch (e) { return {first, error: e.message, isError: e instanceof Error}; }");
  EXPECT_EQ(answer, (Json{{"first", "first"}, {"error", "Request cancelled"}, {"isError", true}}));
  // The host lets go of the request some time after the page sees the error, so the count is
  // polled.
  EXPECT_TRUE(pump_until([&] { return host->host->fetch_bridge->open_requests() == before; }));
}

TEST(PackagedClient, KeepsFetchingAfterHundredsOfRefusedResponsesLeftUnread) {
  // A page that never reads or cancels the refused answers of its event stream, for hours.
  const std::string module = packaged_module("/assets/http-");
  for (int batch = 0; batch < 4; ++batch) {  // 400 in all, in batches that each finish in time
    // Only the status is looked at and the bodies are neither read nor cancelled. The script stops
    // at the first answer that is not a 401 and names its status, or its exception fails the
    // check.
    ASSERT_EQ(pages().value("call-control",
                            "const { hostFetch } = await import(location.origin + '" + module +
                                "');"
                                "for (let i = 0; i < 100; i += 1) {"
                                "  const refused = await hostFetch('" +
                                host->api->origin() +
                                "/api/events-refused');"
                                "  if (refused.status !== 401) return 'refused with ' + "
                                "refused.status; }"
                                "return 'refused';"),
              "refused");
  }
  // After 400 unread answers a new request must still go out and have its body read to the end. An
  // error is returned as text, so a failure shows its reason in the comparison.
  const Json answer =
      pages().value("call-control",
                    "const { hostFetch } = await import(location.origin + '" + module +
                        "');"
                        "try { const response = await hostFetch('" +
                        host->api->origin() +
                        "/api/echo', {method: 'POST', body: '{}'});"
                        "  return {status: response.status, body: (await response.json()).body}; }"
                        "catch (e) { return String(e); }");
  EXPECT_EQ(answer, (Json{{"status", 200}, {"body", "{}"}}));
}

TEST(PackagedClient, PaintsItsPlaceholderWhileTheClientScriptIsStillOnItsWay) {
  // An engine may hold a page's first paint until its scripts have run unless the page already
  // shows enough (WebKit waits for an image or a few hundred characters): the placeholder must,
  // or the window stays blank while the client starts.
  ASSERT_TRUE(open_window("held-client", host->app->origin() + "/held-client", {460, 760}));
  // The engine's own record of having painted content, which can be read while the script is still
  // held back.
  EXPECT_TRUE(pump_until([] {
    return pages().holds(
        "held-client", "return performance.getEntriesByName('first-contentful-paint').length > 0;");
  }));
  // Placeholder present and flag unset together: what was painted came from the HTML alone, before
  // the client ran.
  EXPECT_EQ(pages().value("held-client",
                          "return [document.getElementById('root').textContent, "
                          "window.__clientRan === undefined];"),
            Json::array({"Loading Orvane…", true}));

  // Lets the script complete, and the flag it sets shows that it had been waiting on the gate
  // rather than failing to load.
  host->client_script_gate.open();
  EXPECT_TRUE(
      pump_until([] { return pages().holds("held-client", "return window.__clientRan;"); }));
  (void)host->runtime.find_window("held-client")->hide();
}

TEST(PackagedClient, ShowsTheClientForADeepLinkAndTheNotFoundPageForAnUnknownPath) {
  // No file is named after this path: the client's index page has to be served for it, so that the
  // client can route to the message itself.
  ASSERT_TRUE(open_window("deep-link", "orvane://localhost/messages/12", {460, 760}));
  ASSERT_TRUE(pages().loaded("deep-link", "orvane://localhost/messages/12"));
  const Json page = pages().value(
      "deep-link",
      "return [document.title, !!document.querySelector('script[src*=\"/assets/app.js\"]')];");
  // The script tag is the mark of the client's index page; the not-found page must not be what a
  // deep link gets.
  EXPECT_EQ(page[1], true);
  EXPECT_TRUE(pump_until([] { return pages().holds("deep-link", kClientRendered); }));

  ASSERT_TRUE(open_window("not-found", "orvane://localhost/no/such/place", {460, 760}));
  ASSERT_TRUE(pages().loaded("not-found", "orvane://localhost/no/such/place"));
  // The title tells the two pages apart: an unknown path gets a page of its own, not the client.
  EXPECT_EQ(pages().value("not-found", "return document.title;"), "Not found | Orvane");
  (void)host->runtime.find_window("deep-link")->hide();
  (void)host->runtime.find_window("not-found")->hide();
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Built before the tests start, since they reach everything through this pointer. It already
  // creates the Qt runtime object, but servers, windows and pages wait for SetUp().
  orvane::host = new orvane::Host();
  ::testing::AddGlobalTestEnvironment(orvane::host);  // gtest owns it from here
  // The Host's SetUp() and TearDown() run inside this call, around the tests, so the runtime is
  // gone before main() returns.
  return RUN_ALL_TESTS();
}
