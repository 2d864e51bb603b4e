// The WebView2 backend against the double: real Win32 windows under Wine with an X server,
// WebView2's side played by the double, its completions arriving through the message loop.
#include "runtime/windows/webview2_runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "assets/asset_server.h"
#include "runtime/windows/wide_text.h"
#include "windows/webview2_double.h"

namespace orvane::runtime::windows {
namespace {

using testing::FakeWebView;
using testing::FakeWebView2;
using ::testing::HasSubstr;
using ::testing::Not;

// The asset table points straight into these literals, which last as long as the program. A
// string_view's size leaves out the terminating null, so the served bodies end with the text.
constexpr std::string_view kPage = "<!doctype html><title>Orvane</title>";
constexpr std::string_view kScript = "console.log('app')";
constexpr std::string_view kMissing = "<!doctype html><title>Not here</title>";

// Stored uncompressed: the double's tests are about serving, the decompressor is the identity.
const std::array<assets::AssetFile, 3> kFiles{{
    {"/404.html", "text/html; charset=utf-8",
     reinterpret_cast<const std::uint8_t*>(kMissing.data()), kMissing.size(), kMissing.size()},
    {"/assets/app.js", "text/javascript; charset=utf-8",
     reinterpret_cast<const std::uint8_t*>(kScript.data()), kScript.size(), kScript.size()},
    {"/index.html", "text/html; charset=utf-8", reinterpret_cast<const std::uint8_t*>(kPage.data()),
     kPage.size(), kPage.size()},
}};
// There is no file for /messages/42, so this rewrite is what makes that route answer with the
// index page. A path such as /assets/nothing.js does not match it and ends at /404.html.
const std::array<assets::RouteRewrite, 1> kRewrites{{{"/messages/*", "/index.html"}}};
const assets::AssetTable kTable{kFiles, kRewrites};

// Copies the stored bytes as they are. This holds only while an entry gives the same number for
// its compressed and its full size, as the ones above do.
Result<Bytes> identity(const assets::AssetFile& file) {
  return Bytes(file.compressed, file.compressed + file.compressed_size);
}

// Runs the thread's message loop until it is empty and then returns, where GetMessageW would
// block. A null window handle takes messages for every window of this thread, and messages posted
// during a dispatch are picked up by the same loop. Tests call it after a step whose effect
// arrives through the loop.
void drain_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Gives each test its own double, asset server and runtime, with the records of what reached them.
// The webview double and the asset server are declared before the runtime, so they are destroyed
// after it: the runtime gets its factory from the one and a pointer to the other.
struct Backend : ::testing::Test {
  FakeWebView2 webview2;
  assets::AssetServer assets{kTable, "default-src 'self';", identity};
  WebView2Runtime runtime{[this]() -> Result<EnvironmentFactory> { return webview2.factory(); }};
  // 16 by 16 pixels of 4 bytes make 1024 bytes, all of one value, so a pixel of another colour in
  // the tray icon must have been drawn there. It is a member because the settings hold a bare
  // pointer to it.
  std::vector<std::uint8_t> icon_pixels = std::vector<std::uint8_t>(16 * 16 * 4, 0x80);
  // Ids the page observer was given, in the order they were reported.
  std::vector<PageId> gone;
  std::vector<std::string> ran;  // commands that reached their handler, with the sender's window

  // One window is opened at start. The result borrows the asset server and the icon pixels from
  // the fixture, so it must not be used after the fixture is gone.
  RunSettings settings() {
    RunSettings run;
    run.identifier = "com.orvane.backendtest";
    run.windows = {WindowSettings{.label = "main",
                                  .url = "orvane://localhost/",
                                  .title = "Orvane",
                                  .inner_size = {460, 760},
                                  .min_inner_size = Size{360, 560}}};
    // call-control is permitted here but not opened, and tests that need it create it. A window
    // with a label outside this list, such as "other", can open but has its calls refused.
    run.permissions = PermissionSet{
        .windows = {"main", "call-control"},
        .origins = {*UrlPattern::parse("orvane://localhost/*"),
                    *UrlPattern::parse("https://app.test/*")},
    };
    run.assets = &assets;
    run.default_icon = IconImage{16, 16, icon_pixels.data()};
    return run;
  }

  // Runs before the body of every test, so the commands and the observer are in place before
  // start() opens the first page.
  void SetUp() override {
    runtime.register_command("ping", immediate([this](const Invocation& call) -> CommandResult {
                               ran.push_back(call.sender.window_label + " " + call.sender.page_url);
                               return CommandValue(Json{{"pong", true}});
                             }));
    // The last argument limits this command to the call-control window. A call from main must fail
    // even with a valid token.
    runtime.register_command("secret", immediate([this](const Invocation&) -> CommandResult {
                               ran.emplace_back("secret");
                               return CommandValue(Json(nullptr));
                             }),
                             {"call-control"});
    runtime.add_page_observer([this](PageId page) { gone.push_back(page); });
  }

  // Starts the runtime, then drains the loop so that the controller exists and the first
  // navigation has finished when a test goes on. page() and hwnd() rely on this. ASSERT_TRUE
  // leaves only this helper, which has to return void for it to compile.
  void start() {
    auto started = runtime.start(settings());
    ASSERT_TRUE(started.ok()) << started.error().message;
    drain_messages();
  }

  // The label must name an open window, since the lookup is not checked for null. Read the handle
  // before closing a window if it is needed afterwards.
  HWND hwnd(std::string_view label) {
    return static_cast<WebView2Window*>(runtime.find_window(label))->handle();
  }
  // Also needs the window's controller to have arrived, so drain after create_window before
  // calling this.
  FakeWebView& page(std::string_view label) { return *webview2.webview(hwnd(label)); }

  // A call as the bridge script posts it, "<id>\n{token...}".
  std::wstring call(const std::string& id, const std::string& command, const std::string& token) {
    // The JSON is dumped on one line, so the newline after the id is what separates the call
    // number from the payload.
    return widen(id + "\n" +
                 Json{{"token", token}, {"cmd", command}, {"args", Json::object()}}.dump());
  }
};

// Checks what one start asks of WebView2: the environment options, then the scripts, navigation
// and filter of the webview, and last its size and reported state.
TEST_F(Backend, StartsOneEnvironmentWithTheLocalSchemeAndAWebviewPerWindow) {
  start();
  ASSERT_TRUE(webview2.request);
  const auto& asked = *webview2.request;
  EXPECT_FALSE(asked.browser_folder_given);
  EXPECT_THAT(narrow(asked.user_data_folder), ::testing::EndsWith("\\com.orvane.backendtest"));
  ASSERT_EQ(asked.schemes.size(), 1U);
  EXPECT_EQ(asked.schemes[0].name, L"orvane");
  EXPECT_TRUE(asked.schemes[0].secure);
  EXPECT_TRUE(asked.schemes[0].authority);
  EXPECT_EQ(asked.schemes[0].allowed_origins,
            (std::vector<std::wstring>{L"orvane://localhost", L"https://app.test"}));
  EXPECT_FALSE(asked.target_version.empty());

  FakeWebView& main = page("main");
  // The bridge is in place before the first navigation, with this run's token.
  ASSERT_EQ(main.calls,
            (std::vector<std::string>{"AddScriptToExecuteOnDocumentCreated",
                                      "AddScriptToExecuteOnDocumentCreated", "Navigate"}));
  // The page-world bridge, then the relay to the message channel with the run's token.
  EXPECT_THAT(narrow(main.document_scripts[0]), HasSubstr("__ORVANE_IPC__"));
  // The order of the two scripts matters to these indexes; the assertion on the calls above has
  // already proved that both exist.
  EXPECT_THAT(narrow(main.document_scripts[1]), HasSubstr(runtime.bridge_token()));
  EXPECT_THAT(narrow(main.document_scripts[1]), HasSubstr("chrome.webview"));
  EXPECT_EQ(main.navigations, (std::vector<std::wstring>{L"orvane://localhost/"}));
  EXPECT_EQ(main.source, L"orvane://localhost/");  // the navigation ran through the loop
  ASSERT_EQ(main.resource_filters.size(), 1U);
  EXPECT_EQ(main.resource_filters[0].first, L"orvane://localhost/*");
  EXPECT_EQ(main.resource_filters[0].second, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  // Asking for the frames interface at all would count here, before any event is subscribed to.
  EXPECT_EQ(main.frame_subscriptions, 0);

  // The webview fills the client area.
  RECT client{};
  // Widths and heights are compared rather than corners. The bounds were set by the backend on the
  // controller, the client size is read from the real window.
  GetClientRect(hwnd("main"), &client);
  const RECT bounds = webview2.controller(hwnd("main"))->bounds;
  EXPECT_EQ(bounds.right - bounds.left, client.right - client.left);
  EXPECT_EQ(bounds.bottom - bounds.top, client.bottom - client.top);
  auto state = runtime.find_window("main")->state();
  ASSERT_TRUE(state.ok());
  EXPECT_EQ(state->url, "orvane://localhost/");
  EXPECT_EQ(state->title, "Orvane");
}

// Each case gets its own failing double and runtime, because the fixture's pair is set up to
// succeed. The fixture only lends its settings.
TEST_F(Backend, EndsWithAClearMessageWithoutTheRuntime) {
  struct Case {
    const char* name;
    HRESULT failure;
    bool synchronous;
    const char* message;
  };
  // A missing runtime can show up in the call itself or later in the completion, and both must
  // give the same message. Another failure is reported by its code: E_ACCESSDENIED is 0x80070005.
  for (const Case& c : {
           Case{"the loader finds no runtime", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), true,
                "the WebView2 runtime is not installed"},
           Case{"the completion reports none", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), false,
                "the WebView2 runtime is not installed"},
           Case{"another failure", E_ACCESSDENIED, false, "cannot start WebView2: 0x80070005"},
       }) {
    SCOPED_TRACE(c.name);
    FakeWebView2 failing;
    failing.fail_with(c.failure, c.synchronous);
    WebView2Runtime backend(
        [&failing]() -> Result<EnvironmentFactory> { return failing.factory(); });
    // run() is used instead of start(), with no drain here, so the failure that arrives through
    // the message loop has to be delivered and turned into a status by run() itself.
    auto status = backend.run(settings(), nullptr);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, c.message);
  }
}

// An allowed navigation moves the source and replaces the page, while a refused one must leave
// both alone.
TEST_F(Backend, KeepsTopLevelNavigationToThePermittedOrigins) {
  start();
  FakeWebView& main = page("main");
  const PageId first = static_cast<WebView2Window*>(runtime.find_window("main"))->page();
  // Taken after start(), which may have reported pages of its own.
  const std::size_t gone_before = gone.size();
  struct Case {
    const wchar_t* uri;
    bool allowed;
  };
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

// Frame navigations pass the same origin check, but must not count as a new page, because the
// window's listeners and identity belong to its top-level document.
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
  // A call that would succeed from the top-level page, with this run's token and a registered
  // command, is sent from a frame. Neither a reply nor a run of ping may follow.
  main.post_from_frame(L"orvane://localhost/assets/help.html",
                       call("1", "ping", runtime.bridge_token()));
  drain_messages();
  EXPECT_TRUE(main.posted_messages.empty());
  EXPECT_TRUE(ran.empty());
}

// Switches the unread state on and off and compares the window title, the tray tooltip and the
// tray icon at both steps.
TEST_F(Backend, ShowsTheUnreadCountInTheTitleAndTheTray) {
  start();
  ASSERT_TRUE(
      runtime
          .create_tray(
              TraySettings{.id = "orvane-tray", .menu = {{"quit", "Quit"}}, .icon_name = {}},
              [](AppHandle&, std::string_view) {})
          .ok());
  const TrayIcon& tray = *runtime.tray();
  // Kept to check that the very same handle comes back once nothing is unread.
  const HICON plain = tray.icon();
  EXPECT_EQ(tray.tooltip(), L"Orvane");  // the program's name until anything is unread

  // The top right pixel of an icon's colour image, as BGRA.
  const auto corner = [](HICON icon) {
    // GetIconInfo hands out copies of the icon's two bitmaps, which the caller owns. That is why
    // both are deleted below, while the icon itself is left alone.
    ICONINFO info{};
    EXPECT_NE(GetIconInfo(icon, &info), FALSE);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = 16;
    // A negative height asks for rows from the top down. With a positive one the first row in the
    // buffer would be the bottom row, and the offset below would read the wrong pixel.
    format.bmiHeader.biHeight = -16;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    HDC screen = GetDC(nullptr);
    // GetDIBits returns the number of rows it copied, so 16 means the whole image arrived.
    EXPECT_EQ(GetDIBits(screen, info.hbmColor, 0, 16, pixels.data(), &format, DIB_RGB_COLORS), 16);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // The offset is 14 * 4 + 1 * 16 * 4 = 56 + 64 = 120, and bytes 120 to 122 are blue, green and
    // red. The fourth byte, alpha, is left out of the comparison.
    const std::size_t at = 14 * 4 + 1 * 16 * 4;  // x 14, y 1: inside the dot
    return std::vector<std::uint8_t>(pixels.begin() + static_cast<long>(at),
                                     pixels.begin() + static_cast<long>(at) + 3);
  };

  // Reads the title from the real window, not from the runtime's state. The buffer holds 63
  // characters and the terminating null.
  const auto title = [&] {
    std::array<wchar_t, 64> text{};
    GetWindowTextW(hwnd("main"), text.data(), static_cast<int>(text.size()));
    return std::wstring(text.data());
  };
  runtime.show_unread("(3) Orvane", "Orvane: 3 unread", true);
  EXPECT_EQ(title(), L"(3) Orvane");
  EXPECT_EQ(tray.tooltip(), L"Orvane: 3 unread");
  ASSERT_NE(tray.icon(), plain);
  // In blue, green, red order this is the colour 0x22c55e, a green. The plain icon is read at the
  // same place to show that the dot was drawn on a separate icon.
  EXPECT_EQ(corner(tray.icon()), (std::vector<std::uint8_t>{0x5e, 0xc5, 0x22}));
  EXPECT_NE(corner(plain), (std::vector<std::uint8_t>{0x5e, 0xc5, 0x22}));

  // Handle equality is checked, not just the look: the plain icon is put back rather than drawn
  // anew.
  runtime.show_unread("Orvane", "Orvane", false);
  EXPECT_EQ(title(), L"Orvane");
  EXPECT_EQ(tray.tooltip(), L"Orvane");
  EXPECT_EQ(tray.icon(), plain);
}

// Follows a request from the webview through the backend to the asset server and back, using the
// table at the top of this file.
TEST_F(Backend, ServesThePackagedClientAtTheLocalOrigin) {
  start();
  FakeWebView& main = page("main");
  struct Case {
    const wchar_t* uri;
    int status;
    const char* content_type;
    std::string_view body;
    bool policy;
  };
  // The cases cover the root, a file by name, a rewritten route with a query, a script, an absent
  // file, and two foreign origins. HTML responses carry the policy, the script and the plain text
  // refusals do not.
  for (const Case& c : {
           Case{L"orvane://localhost/", 200, "text/html; charset=utf-8", kPage, true},
           Case{L"orvane://localhost/index.html", 200, "text/html; charset=utf-8", kPage, true},
           Case{L"orvane://localhost/messages/42?draft=1", 200, "text/html; charset=utf-8", kPage,
                true},
           Case{L"orvane://localhost/assets/app.js", 200, "text/javascript; charset=utf-8", kScript,
                false},
           Case{L"orvane://localhost/assets/nothing.js", 404, "text/html; charset=utf-8", kMissing,
                true},
           Case{L"orvane://localhost:8080/index.html", 404, "text/plain; charset=utf-8", "", false},
           Case{L"orvane://otherhost/index.html", 404, "text/plain; charset=utf-8", "", false},
       }) {
    SCOPED_TRACE(narrow(c.uri));
    auto response = main.request_resource(c.uri);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    const std::string headers = narrow(response->headers);
    EXPECT_THAT(headers, HasSubstr(std::string("Content-Type: ") + c.content_type));
    if (c.policy) {
      // The page's policy admits the injected bridge by its hash.
      EXPECT_THAT(
          headers,
          HasSubstr("\r\nContent-Security-Policy: default-src 'self'; script-src 'self' 'sha256-"));
    } else {
      EXPECT_THAT(headers, Not(HasSubstr("Content-Security-Policy")));
    }
    // The two plain text cases leave the body empty, which skips this check.
    if (!c.body.empty()) EXPECT_EQ(response->body, c.body);
  }
}

// Refusals come in two kinds. A numbered call from a permitted top-level page gets an error under
// its own number. A foreign page, a frame, or a message without a number gets silence, since there
// is no one entitled to an answer or no number to answer to.
TEST_F(Backend, TakesCallsFromTheTopFrameOfPermittedPagesOnly) {
  start();
  FakeWebView& main = page("main");
  const std::string token = runtime.bridge_token();
  struct Case {
    const char* name;
    const wchar_t* source;
    std::wstring text;
    bool frame;
    const char* answer;  // the reply's envelope, or nullptr for no reply at all
    bool ran;
  };
  const std::vector<Case> cases{
      {"the client", L"orvane://localhost/", call("1", "ping", token), false,
       "1\n{\"ok\":{\"pong\":true}}", true},
      {"the app origin", L"https://app.test/calls", call("2", "ping", token), false,
       "2\n{\"ok\":{\"pong\":true}}", true},
      {"without the token", L"orvane://localhost/", call("3", "ping", "forged"), false,
       "3\n{\"err\":", false},
      {"a command for another window", L"orvane://localhost/", call("4", "secret", token), false,
       "4\n{\"err\":", false},
      {"a command never registered", L"orvane://localhost/", call("8", "absent", token), false,
       "8\n{\"err\":", false},
      {"a foreign top-level page", L"https://elsewhere.test/", call("5", "ping", token), false,
       nullptr, false},
      {"a message without a call number", L"orvane://localhost/", L"{\"token\":\"x\"}", false,
       nullptr, false},
      {"a frame of a permitted origin", L"orvane://localhost/", call("6", "ping", token), true,
       nullptr, false},
      {"a frame of a foreign origin", L"https://elsewhere.test/", call("7", "ping", token), true,
       nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One webview serves all cases, so what the previous case left must be cleared before the next
    // message.
    main.posted_messages.clear();
    ran.clear();
    if (c.frame) {
      main.post_from_frame(c.source, c.text);
    } else {
      main.post_from_page(c.source, c.text);
    }
    drain_messages();
    if (c.answer == nullptr) {
      EXPECT_TRUE(main.posted_messages.empty());
    } else {
      ASSERT_EQ(main.posted_messages.size(), 1U);
      // Only the start is compared, so the error cases fix the call number and the "err" envelope
      // but not the wording of the error.
      EXPECT_THAT(narrow(main.posted_messages[0]), ::testing::StartsWith(c.answer));
    }
    EXPECT_EQ(!ran.empty(), c.ran);
    if (!ran.empty()) EXPECT_EQ(ran[0], "main " + narrow(c.source));
  }
}

// Both windows show the same page and send the same call with the same token. The label is the one
// difference, and only call-control is in the permitted windows.
TEST_F(Backend, ChecksTheWindowLabelOfEveryCall) {
  start();
  for (const char* label : {"call-control", "other"}) {
    ASSERT_TRUE(runtime
                    .create_window(WindowSettings{
                        .label = label, .url = "orvane://localhost/", .visible = false})
                    .ok());
  }
  drain_messages();
  const std::string token = runtime.bridge_token();
  page("call-control").post_from_page(L"orvane://localhost/", call("1", "ping", token));
  page("other").post_from_page(L"orvane://localhost/", call("1", "ping", token));
  drain_messages();
  EXPECT_EQ(ran, (std::vector<std::string>{"call-control orvane://localhost/"}));
  // The refused window gets a reply, not silence, because its page has a permitted origin.
  ASSERT_EQ(page("other").posted_messages.size(), 1U);
  EXPECT_THAT(narrow(page("other").posted_messages[0]), HasSubstr("\"err\""));
}

// The call-control cases ask for exactly what main may have, from the same local page, so the
// window's label is what denies them.
TEST_F(Backend, GrantsMicrophoneAndNotificationsToPermittedPagesOfTheMainWindowOnly) {
  start();
  ASSERT_TRUE(runtime
                  .create_window(WindowSettings{
                      .label = "call-control", .url = "orvane://localhost/", .visible = false})
                  .ok());
  // Creates the second webview; page("call-control") has nothing to return before this.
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
    // The kind appears as its enum number in a failure message.
    SCOPED_TRACE(std::string(c.window) + " " + narrow(c.uri) + " kind " + std::to_string(c.kind));
    EXPECT_EQ(page(c.window).request_permission(c.uri, c.kind), c.state);
  }
}

// The double opens no window by itself, so two things are checked: that the backend claims the
// request, and that it does not answer by making a controller of its own.
TEST_F(Backend, RefusesNewWindows) {
  start();
  for (const wchar_t* uri : {L"orvane://localhost/", L"https://elsewhere.test/"}) {
    EXPECT_TRUE(page("main").request_new_window(uri));
  }
  drain_messages();
  EXPECT_EQ(webview2.environment->controllers.size(), 1U);
}

// Both windows are permitted and show the same page, but main alone registers a listener.
TEST_F(Backend, DeliversEventsToTheListeningPagesOnly) {
  start();
  ASSERT_TRUE(runtime
                  .create_window(WindowSettings{
                      .label = "call-control", .url = "orvane://localhost/", .visible = false})
                  .ok());
  drain_messages();
  const std::string token = runtime.bridge_token();
  // Registers a listener the way a page does, by calling event_listen over the message channel
  // with a handler number of the page's choosing.
  const auto listen = [&](std::string_view window, int handler) {
    const std::string text = "1\n" + Json{{"token", token},
                                          {"cmd", "event_listen"},
                                          {"args", {{"event", "call-state"}, {"handler", handler}}}}
                                         .dump();
    page(window).post_from_page(L"orvane://localhost/", widen(text));
  };
  listen("main", 7);
  drain_messages();
  ASSERT_TRUE(runtime.emit("call-state", Json{{"state", "ringing"}}).ok());
  // No drain is needed between emit and this check, as the script is handed to the webview during
  // the call. The reply to event_listen does not count here, because replies go out as posted
  // messages.
  ASSERT_EQ(page("main").executed_scripts.size(), 1U);
  const std::string script = narrow(page("main").executed_scripts[0]);
  // The list holds the handler numbers registered by this page, here the 7 passed to listen(),
  // followed by the payload as JSON.
  EXPECT_THAT(script, HasSubstr("b.__deliver([7],{\"state\":\"ringing\"})"));
  EXPECT_THAT(script, HasSubstr("window!==window.top"));
  EXPECT_TRUE(page("call-control").executed_scripts.empty());

  // Sending to a window without a listener still succeeds, and main's count stays at 1 although it
  // listens to the same event.
  ASSERT_TRUE(runtime.emit_to("call-control", "call-state", Json(1)).ok());
  EXPECT_EQ(page("main").executed_scripts.size(), 1U);

  // A new document is a new page: it no longer hears what the old one listened to.
  page("main").navigate_from_page(L"orvane://localhost/");
  // The URL was the same before and after the navigation, so listeners are tied to the page and
  // not to its address.
  ASSERT_TRUE(runtime.emit("call-state", Json(2)).ok());
  EXPECT_EQ(page("main").executed_scripts.size(), 1U);
}

// The rule's answer decides what closing does: true keeps the window, false lets it be destroyed.
// Both outcomes are played on the same window, with a hide and a show between them.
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
  // Sends the command that the close button of a title bar sends, so the request passes through
  // the real window procedure.
  SendMessageW(hwnd("main"), WM_SYSCOMMAND, SC_CLOSE, 0);
  drain_messages();
  EXPECT_EQ(asked, 1);
  // The same pointer shows that the window was hidden and kept, not destroyed and made again.
  ASSERT_EQ(runtime.find_window("main"), main);
  EXPECT_FALSE(main->state()->visible);
  // Hiding the Win32 window must also reach the controller, whose visibility is what tells
  // WebView2 to slow the page down.
  EXPECT_EQ(webview2.controller(hwnd("main"))->visible, FALSE);

  ASSERT_TRUE(main->show().ok());
  ASSERT_TRUE(main->set_focus().ok());
  drain_messages();
  EXPECT_TRUE(main->state()->visible);
  EXPECT_TRUE(main->state()->focused);
  EXPECT_EQ(webview2.controller(hwnd("main"))->visible, TRUE);
  // Focus has to be passed on to the webview as well, or the window would be active while the page
  // gets no keys.
  EXPECT_GT(webview2.controller(hwnd("main"))->focus_moves, 0);

  // A rule that lets go: the window is destroyed and its page is gone.
  runtime.set_close_rule([](AppHandle&, Window&) { return false; });
  const PageId page_id = static_cast<WebView2Window*>(main)->page();
  // The handle, the page id and the controller are fetched before closing, because the lookup by
  // label finds nothing afterwards. The double's environment keeps a reference to the controller,
  // so it can still be inspected.
  HWND handle = hwnd("main");
  auto* controller = webview2.controller(handle);
  SendMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  drain_messages();
  EXPECT_EQ(runtime.find_window("main"), nullptr);
  EXPECT_EQ(IsWindow(handle), FALSE);
  EXPECT_TRUE(controller->closed);
  // The closing window's page is reported to the observers like one replaced by a navigation, and
  // as the last entry.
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
                                             {"quit", "Quit"}}},
                       [&](AppHandle&, std::string_view item) { chosen.emplace_back(item); })
          .ok());
  ASSERT_NE(runtime.tray(), nullptr);
  // The menu shows the texts in the order they were given.
  EXPECT_EQ(runtime.tray()->menu_texts(),
            (std::vector<std::string>{"Show Orvane", "Show active call", "Quit"}));
  // Items are chosen by id, here "quit" and not the text "Quit". The handler runs before the call
  // returns, so the result is checked without draining.
  ASSERT_TRUE(runtime.activate_tray_item("quit").ok());
  EXPECT_EQ(chosen, (std::vector<std::string>{"quit"}));
}

}  // namespace
}  // namespace orvane::runtime::windows
