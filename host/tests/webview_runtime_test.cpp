// What every backend gets from WebviewRuntime, driven through a backend that keeps its pages in
// memory: the reply envelope, calls routed with the run's token, commands permitted where they
// were registered, events fanned out to the pages that listen, and pages that end.
#include "runtime/webview_runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace orvane::runtime {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;

// The comparison is on exact text, so key order and escaping count: "b" stays ahead of "a", and é
// leaves as an ASCII escape. Byte results travel as base64 under a key of their own, with lengths
// 0 to 4 covering no padding, one and two padding signs. In the last case ff fe 00 becomes "//4A"
// and 3e becomes "Pg==": the slashes show the standard alphabet, and the zero byte does not cut
// the text short.
TEST(ReplyEnvelope, WritesValuesErrorsAndBytesAsThePageBridgeReadsThem) {
  struct Case {
    CommandResult result;
    std::string text;
  };
  const Case cases[] = {
      {CommandValue{Json{{"b", 1}, {"a", "é"}}}, R"({"ok":{"b":1,"a":"\u00e9"}})"},
      {CommandValue{Json(nullptr)}, R"({"ok":null})"},
      {Error{"no such thing"}, R"({"err":"no such thing"})"},
      {CommandValue{Bytes{}}, R"({"bytes":""})"},
      {CommandValue{Bytes{'M'}}, R"({"bytes":"TQ=="})"},
      {CommandValue{Bytes{'M', 'a'}}, R"({"bytes":"TWE="})"},
      {CommandValue{Bytes{'M', 'a', 'n'}}, R"({"bytes":"TWFu"})"},
      {CommandValue{Bytes{0xff, 0xfe, 0x00, 0x3e}}, R"({"bytes":"//4APg=="})"},
  };
  for (const Case& c : cases) EXPECT_EQ(reply_envelope(c.result), c.text);
}

TEST(RandomToken, IsHexAndDiffersFromRunToRun) {
  const std::string first = random_token();
  // Needed beside the hex check, which an empty token would pass as well: find_first_not_of
  // answers npos for an empty string.
  EXPECT_GE(first.size(), 8U);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, random_token());
}

// Knows its label and nothing else: operations succeed without effect, and the state is a default
// one whatever was asked before.
class FakeWindow final : public Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  [[nodiscard]] const std::string& label() const override { return label_; }
  Result<void> show() override { return success(); }
  Result<void> hide() override { return success(); }
  Result<void> set_focus() override { return success(); }
  Result<void> set_always_on_top(bool /*on_top*/) override { return success(); }
  Result<void> request_user_attention(AttentionLevel /*level*/) override { return success(); }
  [[nodiscard]] Result<WindowState> state() const override { return WindowState{}; }

 private:
  std::string label_;
};

// A backend whose windows each show one page and whose pages record the scripts run in them.
class MemoryBackend final : public WebviewRuntime {
 public:
  // Runs a task at once on the caller's stack, so nothing is pending when a backend call returns
  // and the tests need no event loop.
  UiDispatcher ui_dispatcher() override {
    return [](const UiTask& task) { task(); };
  }
  Result<void> create_tray(const TraySettings& /*settings*/, TrayMenuHandler /*on_menu*/) override {
    return success();
  }
  // The run begins before its windows are made, so the permissions are in place when the first
  // page exists. It returns at once instead of looping, which lets a test go on using the backend
  // and even run it again; a window left from an earlier run makes create_window fail with
  // "taken", and that result is dropped.
  Result<int> run(const RunSettings& settings, SetupStep /*setup*/) override {
    begin_run(settings.permissions);
    for (const WindowSettings& window : settings.windows) (void)create_window(window);
    return 0;
  }
  Window* find_window(std::string_view label) override {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : &it->second.window;
  }
  Result<Window*> create_window(const WindowSettings& settings) override {
    // new_page() is evaluated before the map looks for the label, so a duplicate label uses up a
    // page too, while the window already there keeps its own. The pointer returned for a new
    // window stays valid until its entry is erased, as map nodes do not move.
    auto [it, added] = windows_.try_emplace(settings.label, settings.label, new_page());
    if (!added) return fail("taken");
    return &it->second.window;
  }
  void exit(int /*status*/) override {}

  // What a page of window `label` would post through its relay, with the run's token.
  std::string call(const std::string& label, const std::string& url, const std::string& command,
                   const Json& args = Json::object()) {
    return call_text(label, url,
                     Json{{"token", bridge_token()}, {"cmd", command}, {"args", args}}.dump());
  }
  std::string call_text(const std::string& label, const std::string& url, const std::string& text) {
    // Stays "(none)" when no reply arrives. The callback writes into this local, so the reply must
    // come before dispatch() returns, as it does for immediate commands.
    std::string answer = "(none)";
    dispatch(Sender{label, url, windows_.at(label).page}, text,
             [&answer](const std::string& envelope) { answer = envelope; });
    return answer;
  }
  void navigate(const std::string& label) {
    // A reference into the map: the new page id has to replace the old one there, or later calls
    // and deliveries would name a page that has ended.
    PageId& page = windows_.at(label).page;
    page = replace_page(page);
  }
  void close(const std::string& label) {
    // Copied out first, because erasing the entry destroys it. The window is already gone from the
    // map when page_gone() reports the end of its page.
    const PageId page = windows_.at(label).page;
    windows_.erase(label);
    page_gone(page);
  }
  bool keeps(const std::string& label) { return keeps_window(windows_.at(label).window); }
  [[nodiscard]] PageId page(const std::string& label) const { return windows_.at(label).page; }
  std::vector<std::pair<PageId, std::string>> scripts;

 private:
  // One window with the page it shows now. Navigation changes the page id and leaves the window
  // object as it is.
  struct Shown {
    Shown(std::string label, PageId first) : window(std::move(label)), page(first) {}
    FakeWindow window;
    PageId page;
  };
  // Answers with the page shown at this moment, so after navigate() the label leads to the new
  // page; a label without a window gives nullopt.
  [[nodiscard]] std::optional<PageId> page_of(std::string_view label) const override {
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::nullopt;
    return it->second.page;
  }
  void run_in_page(PageId page, const std::string& script) override {
    // Kept in call order with the target page, so a test can check who got a script, in which
    // order and with what payload.
    scripts.emplace_back(page, script);
  }
  // The transparent comparator lets find() take a string_view without building a string.
  std::map<std::string, Shown, std::less<>> windows_;
};

constexpr const char* kPage = "orvane://localhost/";

class WebviewRuntimeTest : public ::testing::Test {
 protected:
  WebviewRuntimeTest() {
    // Answers with the label of the calling window, which shows that the sender reached the
    // command along with the call.
    backend_.register_command("everywhere", immediate([](const Invocation& call) -> CommandResult {
                                return CommandValue{Json(call.sender.window_label)};
                              }));
    backend_.register_command("main_only", immediate([](const Invocation&) -> CommandResult {
                                return CommandValue{Json(true)};
                              }),
                              {"main"});
    RunSettings settings;
    WindowSettings main;
    main.label = "main";
    WindowSettings call_control;
    call_control.label = "call-control";
    settings.windows = {main, call_control};
    // The run permits both windows, so when main_only is refused in call-control, the cause is the
    // list it was registered with and not the run's permissions.
    settings.permissions = PermissionSet{.windows = {"main", "call-control"},
                                         .origins = {*UrlPattern::parse("orvane://localhost/*")}};
    (void)backend_.run(settings, nullptr);
  }
  MemoryBackend backend_;
};

TEST_F(WebviewRuntimeTest, PermitsEachCommandInTheWindowsItWasRegisteredFor) {
  EXPECT_EQ(backend_.call("main", kPage, "everywhere"), R"({"ok":"main"})");
  EXPECT_EQ(backend_.call("call-control", kPage, "everywhere"), R"({"ok":"call-control"})");
  EXPECT_EQ(backend_.call("main", kPage, "main_only"), R"({"ok":true})");
  EXPECT_EQ(backend_.call("call-control", kPage, "main_only"),
            R"({"err":"command main_only is not allowed in window call-control"})");
  EXPECT_EQ(backend_.call("main", kPage, "never_registered"),
            R"({"err":"command never_registered is not permitted"})");
  // Same window and command as the first call above; the page's address alone turns the answer
  // into a refusal.
  EXPECT_EQ(backend_.call("main", "https://evil.test/", "everywhere"),
            R"({"err":"command everywhere is not allowed from this page's origin"})");
  EXPECT_THAT(backend_.command_names(),
              ::testing::IsSupersetOf({"everywhere", "main_only", "event_listen", "event_emit"}));
}

TEST_F(WebviewRuntimeTest, DeliversEventsToTheListeningPagesOnly) {
  // The answer repeats the handler number the page chose. Deliveries carry that number back, so
  // the page can find its callback.
  ASSERT_EQ(backend_.call("main", kPage, "event_listen", {{"event", "ring"}, {"handler", 4}}),
            R"({"ok":4})");
  ASSERT_EQ(
      backend_.call("call-control", kPage, "event_listen", {{"event", "ring"}, {"handler", 9}}),
      R"({"ok":9})");
  ASSERT_TRUE(backend_.emit("ring", Json{{"n", 1}}).ok());
  ASSERT_EQ(backend_.scripts.size(), 2U);
  EXPECT_EQ(backend_.scripts[0].first, backend_.page("main"));
  EXPECT_THAT(backend_.scripts[0].second, HasSubstr(R"(__deliver([4],{"n":1}))"));
  EXPECT_EQ(backend_.scripts[1].first, backend_.page("call-control"));

  backend_.scripts.clear();
  // Aimed at one window: handler 4 in main listens to the same event and gets nothing.
  ASSERT_TRUE(backend_.emit_to("call-control", "ring", Json(2)).ok());
  EXPECT_THAT(backend_.scripts,
              ElementsAre(Pair(backend_.page("call-control"), HasSubstr("[9],2"))));

  backend_.scripts.clear();
  // A label without a window and an event without listeners both count as success and run no
  // script; a name with a space, below, is an error.
  ASSERT_TRUE(backend_.emit_to("nowhere", "ring", Json(2)).ok());
  ASSERT_TRUE(backend_.emit("silence", Json(2)).ok());
  EXPECT_THAT(backend_.scripts, IsEmpty());
  EXPECT_FALSE(backend_.emit("a b", Json(1)).ok());
}

TEST_F(WebviewRuntimeTest, APageThatEndsTakesItsListenersAndObserversHearOfIt) {
  std::vector<PageId> ended;
  backend_.add_page_observer([&ended](PageId page) { ended.push_back(page); });
  ASSERT_EQ(backend_.call("main", kPage, "event_listen", {{"event", "ring"}, {"handler", 1}}),
            R"({"ok":1})");
  ASSERT_EQ(
      backend_.call("call-control", kPage, "event_listen", {{"event", "ring"}, {"handler", 2}}),
      R"({"ok":2})");
  // Both ids are read now, because navigate() overwrites the one of main and close() erases the
  // entry of call-control.
  const PageId before = backend_.page("main");
  const PageId closed = backend_.page("call-control");
  backend_.navigate("main");
  backend_.close("call-control");
  EXPECT_THAT(ended, ElementsAre(before, closed));
  EXPECT_NE(backend_.page("main"), before);

  // The window main still exists, but its new page has not listened to anything: listeners belong
  // to the page and do not pass on to its successor.
  ASSERT_TRUE(backend_.emit("ring", Json(nullptr)).ok());
  EXPECT_THAT(backend_.scripts, IsEmpty());
}

TEST_F(WebviewRuntimeTest, AsksTheCloseRuleWhetherAWindowStays) {
  EXPECT_FALSE(backend_.keeps("main"));  // no rule: a close goes through
  std::vector<std::string> asked;
  // Returning true keeps the window. The labels are collected to show that the rule is asked once
  // for each close, about the right window.
  backend_.set_close_rule([&asked](AppHandle&, Window& window) {
    asked.push_back(window.label());
    return window.label() == "main";
  });
  EXPECT_TRUE(backend_.keeps("main"));
  EXPECT_FALSE(backend_.keeps("call-control"));
  EXPECT_THAT(asked, ElementsAre("main", "call-control"));
}

TEST_F(WebviewRuntimeTest, EachRunHasATokenOfItsOwnAndCallsWithAnotherAreRefused) {
  // Taken before the second run, so the message built from it carries a token that is out of date
  // by the time it is sent.
  const std::string first = backend_.bridge_token();
  const std::string forged =
      Json{{"token", first}, {"cmd", "everywhere"}, {"args", Json::object()}}.dump();
  // Lists no windows, so this run creates none. The window main and the registered commands are
  // still there from the fixture's run, and the last check calls one of them with the new token.
  RunSettings settings;
  settings.permissions =
      PermissionSet{.windows = {"main"}, .origins = {*UrlPattern::parse("orvane://localhost/*")}};
  (void)backend_.run(settings, nullptr);
  EXPECT_NE(backend_.bridge_token(), first);
  EXPECT_THAT(backend_.call_text("main", kPage, forged), HasSubstr("did not come through"));
  EXPECT_EQ(backend_.call("main", kPage, "everywhere"), R"({"ok":"main"})");
}

}  // namespace
}  // namespace orvane::runtime
