/*
 * Builds what the WebView2 backend tests run on: a small asset table, the run settings and the
 * fixture's helpers. SetUp registers the commands and the page observer, then a test calls start,
 * which hands over the settings and drains the message queue. Only after that can hwnd and page
 * reach a window and its fake view, since the double posts its completions to that queue.
 */
#include "windows/webview2_backend.h"

#include <array>
#include <utility>

#include "runtime/windows/wide_text.h"

namespace orvane::runtime::windows::testing {
namespace {

// The contents are stored as they are, so both sizes of a file are the same number.
const std::array<assets::AssetFile, 3> kFiles{{
    {"/404.html", "text/html; charset=utf-8",
     reinterpret_cast<const std::uint8_t*>(kMissing.data()), kMissing.size(), kMissing.size()},
    {"/assets/app.js", "text/javascript; charset=utf-8",
     reinterpret_cast<const std::uint8_t*>(kScript.data()), kScript.size(), kScript.size()},
    {"/index.html", "text/html; charset=utf-8", reinterpret_cast<const std::uint8_t*>(kPage.data()),
     kPage.size(), kPage.size()},
}};
const std::array<assets::RouteRewrite, 1> kRewrites{{{"/messages/*", "/index.html"}}};

}  // namespace

// Defined after the two arrays, because objects in one source file are initialised in order of
// definition.
const assets::AssetTable kTable{kFiles, kRewrites};

Result<Bytes> identity(const assets::AssetFile& file) {
  return Bytes(file.compressed, file.compressed + file.compressed_size);
}

// Returns as soon as the queue is empty and doesn't wait for messages still to come. Messages
// posted by a handler during the loop are handled too.
void drain_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

WindowSettings hidden_window(std::string label) {
  WindowSettings settings;
  settings.label = std::move(label);
  settings.url = "orvane://localhost/";
  settings.visible = false;
  return settings;
}

RunSettings Backend::settings() {
  RunSettings run;
  run.identifier = "com.orvane.backendtest";
  run.windows = {WindowSettings{.label = "main",
                                .url = "orvane://localhost/",
                                .title = "Orvane",
                                .inner_size = {460, 760},
                                .min_inner_size = Size{360, 560}}};
  // A window with a label outside this list, such as "other", may be created, but its calls are
  // refused.
  run.permissions = PermissionSet{
      .windows = {"main", "call-control"},
      .origins = {*UrlPattern::parse("orvane://localhost/*"),
                  *UrlPattern::parse("https://app.test/*")},
  };
  // The assets and the icon pixels are passed by pointer into the fixture, which has to outlive
  // their use.
  run.assets = &assets;
  run.default_icon = IconImage{16, 16, icon_pixels.data()};
  return run;
}

void Backend::SetUp() {
  runtime.register_command("ping", immediate([this](const Invocation& call) -> CommandResult {
                             ran.push_back(call.sender.window_label + " " + call.sender.page_url);
                             return CommandValue(Json{{"pong", true}});
                           }));
  // The extra label list narrows this command to one window, so a call from "main" gets an error
  // though that window is permitted.
  runtime.register_command("secret", immediate([this](const Invocation&) -> CommandResult {
                             ran.emplace_back("secret");
                             return CommandValue(Json(nullptr));
                           }),
                           {"call-control"});
  runtime.add_page_observer([this](PageId page) { gone.push_back(page); });
}

void Backend::start() {
  auto started = runtime.start(settings());
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(started.ok()) << started.error().message;
  drain_messages();
}

// The label must name an existing window.
HWND Backend::hwnd(std::string_view label) {
  return static_cast<WebView2Window*>(runtime.find_window(label))->handle();
}

FakeWebView& Backend::page(std::string_view label) {
  return *webview2.webview(hwnd(label));
}

// The arguments are an empty object, so a command that needs some has its text built by the test,
// as event_listen does.
std::wstring Backend::call(const std::string& id, const std::string& command,
                           const std::string& token) {
  return widen(id + "\n" +
               Json{{"token", token}, {"cmd", command}, {"args", Json::object()}}.dump());
}

}  // namespace orvane::runtime::windows::testing
