// The WinHTTP engine sends what the bridge gives it and hands back what came, redirects included,
// against a loopback server on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/loopback_server.h"
#include "windows/winhttp_support.h"

namespace orvane::runtime {
namespace {

using testing::HttpExchange;
using testing::HttpReply;
using testing::kPatience;
using testing::loopback_settings;
using testing::LoopbackServer;
using testing::Outcome;
using testing::RecordingEvents;
using testing::UiThread;
using testing::Valve;

TEST(WinHttpEngine, SendsTheRequestAndHandsStatusReasonHeadersAndBodyToTheUiThread) {
  LoopbackServer server([](const HttpExchange& exchange) {
    return HttpReply{201,
                     "Created Here",
                     {{"Content-Type", "text/plain"}, {"X-Reply", "  yes  "}, {"x-lower", "b"}},
                     {"made " + exchange.body}};
  });
  UiThread ui;
  RecordingEvents events;
  // The factory yields a function that binds an engine to its event receiver. Locals are destroyed
  // in reverse order, so the engine goes first, while the events, the UI thread and the server
  // still exist.
  const auto engine = WinHttpEngine::factory(ui.dispatcher(), loopback_settings())(events);
  engine->start(1, HttpRequest{"POST",
                               server.origin() + "/things?kind=a%20b",
                               {{"X-Probe", "1"}, {"Content-Type", "application/json"}},
                               Bytes{'{', '}'}});
  // Events are delivered by messages on this thread, so the wait has to pump them; a plain sleep
  // would never see the request end.
  ASSERT_TRUE(ui.run_until([&] { return events.ended(1); }));

  const Outcome& outcome = events.seen[1];
  EXPECT_EQ(outcome.error, std::nullopt);
  EXPECT_FALSE(outcome.off_the_ui_thread) << "an event reached the bridge off the UI thread";
  ASSERT_TRUE(outcome.head.has_value());
  EXPECT_EQ(outcome.head->status, 201);
  EXPECT_EQ(outcome.head->status_text, "Created Here");
  // A superset, because the server adds Connection and Content-Length of its own.
  EXPECT_THAT(outcome.head->headers,
              ::testing::IsSupersetOf({Header{"Content-Type", "text/plain"},
                                       Header{"X-Reply", "yes"}, Header{"x-lower", "b"}}));
  EXPECT_EQ(outcome.body, "made {}");

  // Asserted, not expected, because the next line indexes the list.
  ASSERT_EQ(server.exchanges().size(), 1U);
  const HttpExchange sent = server.exchanges()[0];
  EXPECT_EQ(sent.method, "POST");
  // The escape must arrive as written: neither decoded to a space nor escaped again to "%2520".
  EXPECT_EQ(sent.target, "/things?kind=a%20b");
  EXPECT_EQ(sent.header("x-probe"), "1");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  EXPECT_EQ(sent.header("user-agent"), "Orvane/test");
  // header() gives "" for a missing name, so this holds when no cookie was sent.
  EXPECT_EQ(sent.header("cookie"), "");
  EXPECT_EQ(sent.body, "{}");
}

TEST(WinHttpEngine, SendsEachMethodWithItsBodyOrNone) {
  LoopbackServer server([](const HttpExchange& exchange) {
    return HttpReply{200, "OK", {}, {exchange.method + ":" + exchange.body}};
  });
  struct Case {
    std::string method;
    std::optional<Bytes> body;
    // The server answers HEAD with the length of "HEAD:", which is 5, but sends no bytes, so the
    // engine must not wait for a body.
    std::string seen_body;  // what the response body reads back; HEAD has none
  };
  // The 70000-byte body is far larger than the server's 4096-byte buffer, so it takes many reads
  // to arrive and shows that nothing is lost or cut on the way there and back.
  const std::vector<Case> cases = {
      {"GET", std::nullopt, "GET:"},
      {"HEAD", std::nullopt, ""},
      {"PUT", Bytes{'p', 'u', 't'}, "PUT:put"},
      {"DELETE", std::nullopt, "DELETE:"},
      {"PATCH", Bytes{'x'}, "PATCH:x"},
      {"POST", Bytes(70000, 'z'), "POST:" + std::string(70000, 'z')},
  };
  UiThread ui;
  RecordingEvents events;
  const auto engine = WinHttpEngine::factory(ui.dispatcher(), loopback_settings())(events);
  // All requests start before any is waited for, so they overlap; the ids 1 to 6 keep their
  // outcomes apart.
  for (std::size_t i = 0; i < cases.size(); ++i)
    engine->start(i + 1, HttpRequest{cases[i].method, server.origin() + "/", {}, cases[i].body});
  // One deadline covers the whole batch, and the wait ends only when the last request has ended.
  ASSERT_TRUE(ui.run_until([&] {
    for (std::size_t i = 0; i < cases.size(); ++i)
      if (!events.ended(i + 1)) return false;
    return true;
  }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Outcome& outcome = events.seen[i + 1];
    EXPECT_EQ(outcome.error, std::nullopt) << cases[i].method;
    ASSERT_TRUE(outcome.head.has_value()) << cases[i].method;
    EXPECT_EQ(outcome.head->status, 200) << cases[i].method;
    EXPECT_EQ(outcome.body, cases[i].seen_body) << cases[i].method;
  }
}

TEST(WinHttpEngine, HandsARedirectBackInsteadOfFollowingIt) {
  // Declared first so that it outlives the server whose handler refers to it.
  LoopbackServer elsewhere([](const HttpExchange&) { return HttpReply{200, "OK", {}, {"there"}}; });
  LoopbackServer server([&](const HttpExchange&) {
    return HttpReply{302, "Found", {{"Location", elsewhere.origin() + "/landing"}}, {"moved"}};
  });
  UiThread ui;
  RecordingEvents events;
  const auto engine = WinHttpEngine::factory(ui.dispatcher(), loopback_settings())(events);
  engine->start(1, HttpRequest{"GET", server.origin() + "/old", {}, std::nullopt});
  ASSERT_TRUE(ui.run_until([&] { return events.ended(1); }));
  ASSERT_TRUE(events.seen[1].head.has_value());
  EXPECT_EQ(events.seen[1].head->status, 302);
  // The Location comes back untouched, which is what lets the caller decide whether to follow it.
  EXPECT_THAT(events.seen[1].head->headers,
              ::testing::Contains(Header{"Location", elsewhere.origin() + "/landing"}));
  // The 302 alone would not rule out a request to the target; the count does.
  EXPECT_EQ(elsewhere.requests(), 0);
}

}  // namespace
}  // namespace orvane::runtime
