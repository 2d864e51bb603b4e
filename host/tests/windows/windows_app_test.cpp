// The Windows program's own parts on the backend against the WebView2 double, in real windows
// under Wine with an X server: the packaged client as the program serves it, the desktop
// commands as its main window's page calls them, phone links handed over from a later start,
// and start at login in the Wine prefix's real registry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/configuration.h"
#include "app/windows/run_key_autostart.h"
#include "app/windows/windows_desktop.h"
#include "app/windows/windows_platform.h"
#include "assets/asset_server.h"
#include "runtime/windows/wide_text.h"
#include "windows/webview2_double.h"

namespace orvane::app {
namespace {

using runtime::Json;
using runtime::windows::narrow;
using runtime::windows::WebView2Runtime;
using runtime::windows::WebView2Window;
using runtime::windows::widen;
using runtime::windows::testing::FakeWebView;
using runtime::windows::testing::FakeWebView2;
using ::testing::HasSubstr;
using ::testing::Not;

// The web client's build the table was packed from, through Wine's drive for the root folder.
std::string web_file(const std::string& path) {
  // Opened in binary, because the tests compare byte for byte and text mode would turn CR LF into
  // LF. The path goes through widen, since a narrow one would be read in the system's code page.
  std::ifstream in(std::filesystem::path(widen(std::string(ORVANE_TEST_WEB_DIST) + path)),
                   std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path << " of the web build";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Handles what is queued for this thread and returns at once when the queue is empty. Messages
// posted by the handlers while it runs are taken too, so a chain of posts on this thread is
// followed to its end.
void drain_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::optional<std::wstring> run_value(const std::wstring& name) {
  std::array<wchar_t, 1024> text{};
  // In bytes, not characters: 2048 for the 1024 wide characters. A longer value, a value of
  // another type and a missing one all come back as nullopt.
  DWORD size = sizeof(text);
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), RRF_RT_REG_SZ, nullptr, text.data(),
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(text.data());
}

// Writes twelve bytes, 0x03 and eleven zeros, under the same value name as the Run key's entry.
// ASSERT_EQ leaves just this helper, so a caller goes on after a failure.
void switch_off_in_explorer(const std::wstring& name) {
  const std::array<BYTE, 12> off{0x03};
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, name.c_str(), REG_BINARY,
                            off.data(), static_cast<DWORD>(off.size())),
            ERROR_SUCCESS);
}

bool explorer_switch_present(const std::wstring& name) {
  return RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedKey, name.c_str(), RRF_RT_ANY, nullptr,
                      nullptr, nullptr) == ERROR_SUCCESS;
}

// The program's runtime with the program's asset server and desktop commands, the page's side
// played by the double.
struct Program : ::testing::Test {
  // A value name of the tests' own, so that they leave the entry of an installed program alone.
  static constexpr const wchar_t* kRunName = L"Orvane wiring test";
  static constexpr const wchar_t* kProgram =
      L"C:\\Users\\member\\AppData\\Local\\Programs\\Orvane\\orvane.exe";
  // The order of these members matters. The runtime's factory uses webview2, the run settings
  // point at assets, and desktop is built from runtime. Members are destroyed from the last to the
  // first, so desktop goes before runtime, and runtime before assets and webview2.
  FakeWebView2 webview2;
  assets::AssetServer assets{
      assets::packaged_assets(),
      content_security_policy("https://api.orvane.example", "signalwire.com"), read_stored_asset};
  WebView2Runtime runtime{
      [this]() -> Result<runtime::windows::EnvironmentFactory> { return webview2.factory(); }};
  DesktopIntegration desktop =
      windows_desktop_integration(runtime, run_key_autostart(kRunName, kProgram));
  // Kept in the fixture because IconImage gets a bare pointer to them in start(): 16 x 16 pixels
  // of four bytes, 1024 in all.
  std::vector<std::uint8_t> icon_pixels = std::vector<std::uint8_t>(16 * 16 * 4, 0x80);

  // Clears what an interrupted run may have left in the registry, which outlives the process. A
  // value that isn't there makes the delete fail, and that result is ignored.
  void SetUp() override {
    (void)RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunName);
    (void)RegDeleteKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunName);
  }
  void TearDown() override { SetUp(); }

  void start() {
    desktop.register_commands();
    runtime::RunSettings run;
    run.identifier = "com.orvane.programtest";
    run.windows = {runtime::WindowSettings{.label = "main",
                                           .url = "orvane://localhost/",
                                           .title = "Orvane",
                                           .inner_size = {460, 760},
                                           .min_inner_size = runtime::Size{360, 560}}};
    run.permissions = runtime::PermissionSet{
        .windows = {"main", "call-control"},
        .origins = {*runtime::UrlPattern::parse("orvane://localhost/*")},
    };
    run.assets = &assets;
    run.default_icon = runtime::IconImage{16, 16, icon_pixels.data()};
    auto started = runtime.start(run);
    ASSERT_TRUE(started.ok()) << started.error().message;
    drain_messages();
  }

  // Needs a started runtime with its main window still open, since the result of find_window is
  // used without a check.
  HWND main_window() { return static_cast<WebView2Window*>(runtime.find_window("main"))->handle(); }
  FakeWebView& page() { return *webview2.webview(main_window()); }

  // Calls a command as the main window's page does and answers the reply's envelope.
  Json call(const std::string& command, Json args = Json::object()) {
    FakeWebView& main = page();
    // Emptied first, so that the one message counted below is the answer to this call and not
    // something the page got earlier.
    main.posted_messages.clear();
    // A request is a line with 1, then a JSON object with the token, the command and its
    // arguments. The sender's address passed with it matches the origin pattern allowed in
    // start().
    const std::string text =
        "1\n" +
        Json{{"token", runtime.bridge_token()}, {"cmd", command}, {"args", std::move(args)}}.dump();
    main.post_from_page(L"orvane://localhost/", widen(text));
    drain_messages();
    EXPECT_EQ(main.posted_messages.size(), 1U) << command;
    if (main.posted_messages.empty()) return nullptr;
    const std::string answer = narrow(main.posted_messages[0]);
    // Drops the answer's first line and parses the rest. With no line break in it, npos + 1 wraps
    // to 0 and the whole text is parsed.
    return Json::parse(answer.substr(answer.find('\n') + 1));
  }

  std::wstring title() {
    std::array<wchar_t, 64> text{};
    GetWindowTextW(main_window(), text.data(), static_cast<int>(text.size()));
    return text.data();
  }
};

TEST_F(Program, ServesTheWholeWebClientAtTheLocalOrigin) {
  start();
  const std::string index = web_file("/index.html");
  const std::string script = web_file("/assets/app.js");
  const std::string missing = web_file("/404.html");
  ASSERT_GT(script.size(), 10000U);
  struct Case {
    const wchar_t* uri;
    int status;
    const char* content_type;
    const std::string& body;
    bool policy;
  };
  // An address that names no file, such as /messages/7, gets the index page, so that the client's
  // own routes load; a script that isn't there gets 404 and the build's 404 page. The query plays
  // no part in finding the file.
  for (const Case& c : {
           Case{L"orvane://localhost/", 200, "text/html; charset=utf-8", index, true},
           Case{L"orvane://localhost/index.html", 200, "text/html; charset=utf-8", index, true},
           Case{L"orvane://localhost/messages/7?draft=1", 200, "text/html; charset=utf-8", index,
                true},
           Case{L"orvane://localhost/assets/app.js?v=1", 200, "text/javascript; charset=utf-8",
                script, false},
           Case{L"orvane://localhost/assets/no-such-chunk.js", 404, "text/html; charset=utf-8",
                missing, true},
       }) {
    SCOPED_TRACE(narrow(c.uri));
    auto response = page().request_resource(c.uri);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    const std::string headers = narrow(response->headers);
    EXPECT_THAT(headers, HasSubstr(std::string("Content-Type: ") + c.content_type));
    if (c.policy) {
      // The build's policy, with the injected scripts admitted by their hashes.
      EXPECT_THAT(headers, HasSubstr("\r\nContent-Security-Policy: default-src 'self'; "));
      EXPECT_THAT(headers, HasSubstr("https://api.orvane.example"));
      EXPECT_THAT(headers, HasSubstr("'sha256-"));
    } else {
      EXPECT_THAT(headers, Not(HasSubstr("Content-Security-Policy")));
    }
    EXPECT_TRUE(response->body == c.body)
        << "the bytes differ from the web build's (" << response->body.size() << " and "
        << c.body.size() << " bytes)";
  }
}

TEST_F(Program, PacksEveryFileOfTheWebBuildStoredAsItIs) {
  const assets::AssetTable& table = assets::packaged_assets();
  std::size_t files = 0;
  const std::filesystem::path root(widen(ORVANE_TEST_WEB_DIST));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // The table's keys are paths from the build's root with forward slashes and a leading one:
    // app.js in the assets folder is looked up as /assets/app.js.
    const std::string path = "/" + narrow(entry.path().lexically_relative(root).generic_wstring());
    SCOPED_TRACE(path);
    const assets::AssetFile* file = table.find(path);
    ASSERT_NE(file, nullptr);
    auto bytes = read_stored_asset(*file);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    const std::string expected = web_file(path);
    EXPECT_TRUE(std::string(bytes->begin(), bytes->end()) == expected);
  }
  // Every file on disk was found above, so equal counts mean that the table holds no further
  // entry.
  EXPECT_EQ(table.files.size(), files);
  // A brotli entry is refused rather than served as it is.
  const assets::AssetFile compressed{"/x.js", "text/javascript", nullptr, 3, 10};
  EXPECT_FALSE(read_stored_asset(compressed).ok());
}

TEST_F(Program, KeepsStartAtLoginInTheUsersRunKey) {
  const AutostartSetting setting = run_key_autostart(kRunName, kProgram);
  EXPECT_EQ(setting.read().value(), false);
  ASSERT_TRUE(setting.write(true).ok());
  // The path is in quotes because it may hold spaces, and the option stands outside them.
  EXPECT_EQ(run_value(kRunName),
            L"\"C:\\Users\\member\\AppData\\Local\\Programs\\Orvane\\orvane.exe\" --hidden");
  EXPECT_EQ(setting.read().value(), true);

  // Switched off in Explorer: off here too, and on again when the member asks for it here.
  switch_off_in_explorer(kRunName);
  EXPECT_EQ(setting.read().value(), false);
  ASSERT_TRUE(setting.write(true).ok());
  // Writing the Run value alone would not do: while the switch is there, read() answers false even
  // with the value present.
  EXPECT_FALSE(explorer_switch_present(kRunName));
  EXPECT_EQ(setting.read().value(), true);

  switch_off_in_explorer(kRunName);
  ASSERT_TRUE(setting.write(false).ok());
  EXPECT_EQ(run_value(kRunName), std::nullopt);
  EXPECT_FALSE(explorer_switch_present(kRunName));
  EXPECT_EQ(setting.read().value(), false);
  EXPECT_TRUE(setting.write(false).ok());  // already off
}

TEST_F(Program, AnswersTheDesktopCommandsOfTheMainWindow) {
  start();
  ASSERT_TRUE(runtime
                  .create_tray(
                      runtime::TraySettings{
                          .id = "orvane-tray", .menu = {{"quit", "Quit"}}, .icon_name = {}},
                      [](runtime::AppHandle&, std::string_view) {})
                  .ok());
  // An answer is an object with ok or err; ok holds null when the command has nothing to return.
  EXPECT_EQ(call("autostart_get"), (Json{{"ok", {{"enabled", false}}}}));
  EXPECT_EQ(call("autostart_set", {{"enabled", true}}), (Json{{"ok", nullptr}}));
  EXPECT_EQ(run_value(kRunName), std::wstring(L"\"") + kProgram + L"\" --hidden");
  EXPECT_EQ(call("autostart_get"), (Json{{"ok", {{"enabled", true}}}}));
  EXPECT_EQ(call("autostart_set", {{"enabled", false}}), (Json{{"ok", nullptr}}));
  EXPECT_EQ(run_value(kRunName), std::nullopt);
  // A string isn't taken for a boolean: the command is refused with err.
  EXPECT_TRUE(call("autostart_set", {{"enabled", "yes"}}).contains("err"));

  EXPECT_EQ(call("unread_count_set", {{"count", 3}}), (Json{{"ok", nullptr}}));
  EXPECT_EQ(title(), L"(3) Orvane");
  EXPECT_EQ(runtime.tray()->tooltip(), L"Orvane: 3 unread");
  EXPECT_EQ(call("unread_count_set", {{"count", 0}}), (Json{{"ok", nullptr}}));
  EXPECT_EQ(title(), L"Orvane");
  EXPECT_EQ(runtime.tray()->tooltip(), L"Orvane");

  EXPECT_EQ(call("pending_link_take"), (Json{{"ok", nullptr}}));
}

TEST_F(Program, TakesPhoneLinksFromALaterStart) {
  start();
  runtime::Window* main = runtime.find_window("main");
  ASSERT_TRUE(main->hide().ok());
  drain_messages();

  // A start at login while running, and refused links: the window stays hidden, nothing waits.
  for (const wchar_t* line :
       {L"\"C:\\Program Files\\Orvane\\orvane.exe\" --hidden",
        L"\"C:\\Program Files\\Orvane\\orvane.exe\" mailto:someone@example.com",
        L"\"C:\\Program Files\\Orvane\\orvane.exe\" --dial tel:+13125550142",
        L"\"C:\\Program Files\\Orvane\\orvane.exe\" tel:+13125550142 tel:+13125550143"}) {
    // The third line has a good link behind an unknown option and the fourth has two good links. A
    // line is taken or refused as a whole, so neither leaves a link waiting.
    SCOPED_TRACE(narrow(line));
    hand_over(desktop, line);
    drain_messages();
    EXPECT_FALSE(main->state()->visible);
    EXPECT_EQ(call("pending_link_take"), (Json{{"ok", nullptr}}));
  }

  // An sms: link as Windows passes it, quoted: the window comes up and the page takes it once.
  hand_over(
      desktop,
      L"\"C:\\Program Files\\Orvane\\orvane.exe\" \"sms:+1-312-555-0142?body=Running%20late\"");
  drain_messages();
  EXPECT_TRUE(main->state()->visible);
  // The dashes are dropped from the number and %20 in the body becomes a space. Taking the link
  // empties the slot, so the second call gets null.
  EXPECT_EQ(
      call("pending_link_take"),
      (Json{{"ok", {{"kind", "sms"}, {"number", "+13125550142"}, {"body", "Running late"}}}}));
  EXPECT_EQ(call("pending_link_take"), (Json{{"ok", nullptr}}));
}

TEST(CommandLine, ReadsTheArgumentsAfterTheProgramsName) {
  struct Case {
    const wchar_t* line;
    bool accepted;
    bool hidden;
    const char* number;  // of the link, or nullptr for none
  };
  // The program's name is skipped, even with tel: inside its quotes. Quotes keep a number with
  // spaces in one argument, and +1 (312) 555-0142 comes out as +13125550142. The --hidden option
  // is found after a link too, and one unknown argument refuses the whole line.
  for (const Case& c : {
           Case{L"orvane.exe", true, false, nullptr},
           Case{L"\"C:\\Program Files\\Orvane\\orvane.exe\" --hidden", true, true, nullptr},
           Case{L"\"C:\\My tel:+1 folder\\orvane.exe\"", true, false, nullptr},
           Case{L"orvane.exe \"tel:+1 (312) 555-0142\"", true, false, "+13125550142"},
           Case{L"orvane.exe tel:+13125550142 --hidden", true, true, "+13125550142"},
           Case{L"orvane.exe --verbose", false, false, nullptr},
           Case{L"orvane.exe https://example.com/", false, false, nullptr},
       }) {
    SCOPED_TRACE(narrow(c.line));
    auto request = read_command_line(c.line);
    // ASSERT, because request is dereferenced below; a refused line has no value to read.
    ASSERT_EQ(request.ok(), c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(request->hidden, c.hidden);
    EXPECT_EQ(request->link.has_value(), c.number != nullptr);
    if (c.number != nullptr && request->link) {
      EXPECT_EQ(request->link->number, c.number);
    }
  }
}

}  // namespace
}  // namespace orvane::app
