// How a WinHTTP transfer ends: with the transport's text when nothing listens, silently once
// cancelled, and with the engine's own end while transfers are in flight.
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

TEST(WinHttpEngine, EndsATransferWithTheTransportsOwnTextWhenNothingListens) {
  std::string origin;
  {
    const LoopbackServer gone([](const HttpExchange&) { return HttpReply{}; });
    origin = gone.origin();
  }
  UiThread ui;
  RecordingEvents events;
  const auto engine = WinHttpEngine::factory(ui.dispatcher(), loopback_settings())(events);
  engine->start(7, HttpRequest{"GET", origin + "/", {}, std::nullopt});
  ASSERT_TRUE(ui.run_until([&] { return events.ended(7); }));
  EXPECT_FALSE(events.seen[7].head.has_value());
  EXPECT_EQ(events.seen[7].error, "a connection with the server could not be established");
}

TEST(WinHttpEngine, ReportsNothingMoreForACancelledTransfer) {
  HttpReply held{200, "OK", {}, {"first", "second"}};
  LoopbackServer server([&](const HttpExchange&) { return held; });
  Valve valve;  // after the server: opened before the server waits for its threads
  held.before_piece = valve.hold_after_first();
  UiThread ui;
  RecordingEvents events;
  const auto engine = WinHttpEngine::factory(ui.dispatcher(), loopback_settings())(events);

  // 1 is cancelled once its head is in, 2 before anything came back.
  engine->start(1, HttpRequest{"GET", server.origin() + "/one", {}, std::nullopt});
  engine->start(2, HttpRequest{"GET", server.origin() + "/two", {}, std::nullopt});
  engine->cancel(2);
  ASSERT_TRUE(ui.run_until([&] { return events.seen[1].head.has_value(); }));
  engine->cancel(1);
  const std::string body_at_cancel = events.seen[1].body;
  valve.open();
  // A later transfer on the same engine runs to its end; by then the cancelled ones would have
  // reported whatever they were going to.
  LoopbackServer plain([](const HttpExchange&) { return HttpReply{200, "OK", {}, {"plain"}}; });
  engine->start(3, HttpRequest{"GET", plain.origin() + "/", {}, std::nullopt});
  ASSERT_TRUE(ui.run_until([&] { return events.ended(3); }));

  EXPECT_EQ(events.seen[1].body, body_at_cancel) << "a piece arrived after the cancel";
  EXPECT_FALSE(events.seen[1].ended);
  EXPECT_EQ(events.seen.count(2), 0U) << "a transfer cancelled at once still reported";
  EXPECT_EQ(events.seen[3].body, "plain");
}

TEST(WinHttpEngine, EndsWithATransferInFlightAndDropsWhatItHadAlreadyPosted) {
  HttpReply held{200, "OK", {}, {"first", "second"}};
  LoopbackServer server([&](const HttpExchange&) { return held; });
  Valve valve;  // after the server: opened before the server waits for its threads
  held.before_piece = valve.hold_after_first();
  UiThread ui;
  RecordingEvents events;
  auto engine = WinHttpEngine::factory(ui.dispatcher(), loopback_settings())(events);
  engine->start(1, HttpRequest{"GET", server.origin() + "/stream", {}, std::nullopt});
  ASSERT_TRUE(ui.run_until([&] { return events.seen[1].head.has_value(); }));
  engine->start(2, HttpRequest{"GET", server.origin() + "/other", {}, std::nullopt});

  engine.reset();  // returns although the server still holds the rest of the first body
  valve.open();
  UiThread::drain();
  EXPECT_FALSE(events.seen[1].ended);
  EXPECT_EQ(events.seen.count(2), 0U) << "an event reached the bridge after its engine was gone";
}

}  // namespace
}  // namespace orvane::runtime
