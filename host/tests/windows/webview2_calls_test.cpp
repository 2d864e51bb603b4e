// Which pages' calls reach the host: the top frame of a permitted page, with the run's token, for
// a command its window may call; and events delivered to the pages that listen.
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
using ::testing::HasSubstr;
using testing::hidden_window;

// Each case posts one message to the main window and checks two separate results: the reply the
// page receives and whether the handler ran. A refused call can end in an error reply or in
// silence, and the table tells these apart.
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
  // The calls carry different numbers, so a reply beginning "2\n" can only belong to the second
  // case.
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
    // Both records are emptied for each case, so the counts below concern this message alone.
    main.posted_messages.clear();
    ran.clear();
    // The double keeps frame messages away from the top-level handlers, so a frame case expects
    // neither a reply nor a run.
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
      // Only the start is compared: successful answers are spelled out whole, while errors are
      // matched up to "err" and their wording is left open.
      EXPECT_THAT(narrow(main.posted_messages[0]), ::testing::StartsWith(c.answer));
    }
    EXPECT_EQ(!ran.empty(), c.ran);
    if (!ran.empty()) {
      EXPECT_EQ(ran[0], "main " + narrow(c.source));
    }
  }
}

// Both windows show the same page and use the same valid token, so only the label can make the
// difference.
TEST_F(Backend, ChecksTheWindowLabelOfEveryCall) {
  start();
  for (const char* label : {"call-control", "other"}) {
    ASSERT_TRUE(runtime.create_window(hidden_window(label)).ok());
  }
  // A view has no message handlers until its controller's posted completion has run, so posting
  // before this would reach nobody.
  drain_messages();
  const std::string token = runtime.bridge_token();
  page("call-control").post_from_page(L"orvane://localhost/", call("1", "ping", token));
  page("other").post_from_page(L"orvane://localhost/", call("1", "ping", token));
  drain_messages();
  EXPECT_EQ(ran, (std::vector<std::string>{"call-control orvane://localhost/"}));
  // The refused window is told so with an error reply, not left waiting.
  ASSERT_EQ(page("other").posted_messages.size(), 1U);
  EXPECT_THAT(narrow(page("other").posted_messages[0]), HasSubstr("\"err\""));
}

TEST_F(Backend, DeliversEventsToTheListeningPagesOnly) {
  start();
  ASSERT_TRUE(runtime.create_window(hidden_window("call-control")).ok());
  drain_messages();
  const std::string token = runtime.bridge_token();
  // Registers a handler number for "call-state" through the ordinary call channel, as a page
  // would.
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
  // No draining is needed after emit: the script has been handed to the view by the time it
  // returns.
  ASSERT_EQ(page("main").executed_scripts.size(), 1U);
  const std::string script = narrow(page("main").executed_scripts[0]);
  // The list holds the handler numbers of this page, here just 7, followed by the event's payload
  // as JSON.
  EXPECT_THAT(script, HasSubstr("b.__deliver([7],{\"state\":\"ringing\"})"));
  EXPECT_THAT(script, HasSubstr("window!==window.top"));
  EXPECT_TRUE(page("call-control").executed_scripts.empty());

  // Nobody listens in the addressed window. The call still succeeds, and the listening main window
  // isn't given the event either.
  ASSERT_TRUE(runtime.emit_to("call-control", "call-state", Json(1)).ok());
  EXPECT_EQ(page("main").executed_scripts.size(), 1U);

  // A new document is a new page: it no longer hears what the old one listened to.
  page("main").navigate_from_page(L"orvane://localhost/");
  ASSERT_TRUE(runtime.emit("call-state", Json(2)).ok());
  // Still the one script from the first emit: loading a new document dropped handler 7.
  EXPECT_EQ(page("main").executed_scripts.size(), 1U);
}

}  // namespace
}  // namespace orvane::runtime::windows
