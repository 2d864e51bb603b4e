/*
 * Sets up real windows against four loopback servers and tears them down around the whole test
 * run. main() registers one Host as the gtest environment, whose SetUp() starts the servers,
 * prepares the host with their origins and waits for the main window to load. The reply functions
 * run on server threads, and some hold back part of a body at a gate until a test opens it. The
 * free functions at the end reach the same Host through a global pointer, so they work only once
 * main() has set it.
 */
#include "support/window_host.h"

#include <sstream>

#include "assets/asset_table.h"
#include "assets/brotli_decompress.h"

namespace orvane::testing {
namespace {

using runtime::Json;

// What a frame of another origin inside a permitted page finds of the host, told to its parent.
constexpr const char* kFrameProbe = R"(<!doctype html><html><body><script>
const transport = window.qt && window.qt.webChannelTransport;
let topDocument = 'reachable';
try { void top.document.title; } catch (e) { topDocument = 'blocked'; }
parent.postMessage({ channel: typeof transport, bridge: typeof window.__ORVANE_IPC__,
  topDocument }, '*');
</script></body></html>)";

// Answers every path with a page, so no address on these servers is missing. The title tells the
// pages apart: "/?call_surface=1&x=2" gives "call control", while "/" gives "app".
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
  for (const assets::AssetFile& file : assets::packaged_assets().files) {
    if (file.path != "/index.html") continue;
    auto bytes = assets::decompress_brotli(file);
    if (!bytes) break;
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    std::string page;
    // Works on whole lines: one holding a style sheet or preload link is dropped, and one holding
    // the module script tag is replaced entirely, along with anything else on it.
    for (std::string line; std::getline(lines, line);) {
      if (line.find("rel=\"stylesheet\"") != std::string::npos ||
          line.find("rel=\"modulepreload\"") != std::string::npos)
        continue;
      if (line.find("<script type=\"module\"") != std::string::npos)
        line = R"(<script type="module" src="/held-client.js"></script>)";
      page += line + "\n";
    }
    return page;
  }
  ADD_FAILURE() << "the web build has no /index.html";
  return "";
}

}  // namespace

// The servers come first because the host is configured with their origins, whose ports are known
// only once they exist. A failed ASSERT returns from here, so the later steps can rely on the
// earlier ones.
void Host::SetUp() {
  app = std::make_unique<LoopbackServer>(
      [this](const HttpExchange& exchange) { return app_reply(exchange); });
  foreign_page = std::make_unique<LoopbackServer>(app_page);
  // The target of /api/redirect-out: its fixed body and its request count show whether a redirect
  // to another origin was followed.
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
  // Every test starts with the main window on the app origin, whichever test runs first.
  ASSERT_TRUE(pages().loaded("main", app->origin() + "/"));
}

// The gates open first, so that no server thread is left waiting in one until its 30 second limit
// while things shut down. The prepared host goes before the runtime it was built on.
void Host::TearDown() {
  stream_gate.open();
  held_gate.open();
  client_script_gate.open();
  host.reset();
  // The windows and the engine go while the process still has all it had: at exit, Qt's own
  // statics may be gone before them.
  runtime_owner.reset();
}

HttpReply Host::app_reply(const HttpExchange& exchange) {
  if (exchange.target == "/held-client") {
    return HttpReply{
        200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, {held_client_page()}};
  }
  if (exchange.target == "/held-client.js") {
    // The comment line is sent at once and the second piece waits for the gate. A module runs only
    // when its whole body has arrived, so window.__clientRan stays unset until the test opens
    // client_script_gate.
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

// Answers by exact target, so a query string on any of these paths leads to the 404 at the end.
HttpReply Host::api_reply(const HttpExchange& exchange) {
  if (exchange.target == "/api/stream") {
    HttpReply reply{200,
                    "OK",
                    {{"Content-Type", "text/event-stream"}},
                    {"data: {\"n\":1}\n\n", "data: {\"n\":2}\n\n", "data: {\"n\":3}\n\n"}};
    // The second piece waits until the page has read the first: the body really streams.
    reply.before_piece = [this](std::size_t piece) {
      // Pieces count from 0, so 1 is the second; the third follows without a gate of its own.
      if (piece == 1) stream_gate.wait();
    };
    return reply;
  }
  if (exchange.target == "/api/held") {
    // Like the stream, but as plain text and with its own gate, so a test can keep this response
    // unfinished without holding up /api/stream.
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
    return HttpReply{302, "Found", {{"Location", elsewhere->origin() + "/api/leak"}}, {""}};
  }
  if (exchange.target == "/api/echo") {
    // Reports the request as the server received it. A header that was not sent comes back as "",
    // not as a missing key.
    const Json echo = {{"method", exchange.method},
                       {"authorization", exchange.header("authorization")},
                       {"contentType", exchange.header("content-type")},
                       {"body", exchange.body}};
    return HttpReply{
        200, "OK", {{"Content-Type", "application/json"}, {"X-Echo", "1"}}, {echo.dump()}};
  }
  return HttpReply{404, "Not Found", {}, {"{}"}};
}

// Set by main() before the tests run. Inside the members of Host the same name means the prepared
// host instead, because the member hides this pointer.
Host* host = nullptr;

// Built on the first call and bound to that runtime for the rest of the process, so the first call
// must come after main() has set host. SetUp() already makes one.
PageDriver& pages() {
  static PageDriver driver(host->runtime);
  return driver;
}

// Both the window and its state are used unchecked, so the label must name a window that exists.
runtime::WindowState state_of(std::string_view label) {
  return host->runtime.find_window(label)->state().value();
}

bool open_window(const std::string& label, const std::string& url, runtime::Size size) {
  runtime::WindowSettings settings;
  settings.label = label;
  settings.url = url;
  settings.title = label;
  settings.inner_size = size;
  return host->runtime.create_window(settings).ok();
}

// Pairs every registered command with the same arguments, a union of fields for different
// commands. The list comes from the runtime, so a newly registered command is covered without a
// change here. The URL points at the test's own echo endpoint, which keeps a request that is let
// through on this machine.
std::vector<std::pair<std::string, Json>> every_command() {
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

// The try sits inside the loop, so one refusal does not stop the rest. The result has one entry
// per command, in order: "allowed " and the name, or the error as text.
std::string call_every_command_script() {
  return "const ipc = window.__ORVANE_IPC__; const out = [];"
         "for (const [cmd, args] of " +
         Json(every_command()).dump() +
         ") {"
         "  try { await ipc.invoke(cmd, args); out.push('allowed ' + cmd); } catch (e) { "
         "out.push(String(e)); } }"
         "return out;";
}

}  // namespace orvane::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Allocated with new because gtest deletes its environments itself. SetUp() does not run here
  // but at the start of RUN_ALL_TESTS().
  orvane::testing::host = new orvane::testing::Host();
  ::testing::AddGlobalTestEnvironment(orvane::testing::host);  // gtest owns it from here
  return RUN_ALL_TESTS();
}
