// The fetch bridge over the WinHTTP engine, as the program puts them together: redirects checked
// against the fetch scope, transport failures reaching the page's send.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/fetch_bridge.h"
#include "support/fake_runtime.h"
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

// The fetch bridge over the WinHTTP engine, as the program puts them together.
class WinHttpFetchBridge : public ::testing::Test {
 protected:
  // The scope is the one origin with any path, so a URL on another port falls outside it. The
  // engine posts through the fake runtime's UI dispatcher, which means nothing arrives until the
  // test runs those tasks. Tests hold the bridge in a local variable, so it is destroyed before
  // the fixture's runtime_.
  std::unique_ptr<FetchBridge> bridge_for(const std::string& origin) {
    auto bridge = std::make_unique<FetchBridge>(
        std::vector<UrlPattern>{*UrlPattern::parse(origin + "/*")},
        WinHttpEngine::factory(runtime_.ui_dispatcher(), loopback_settings()));
    bridge->install(runtime_);
    return bridge;
  }

  // Creates and sends a request; answers what the send answered.
  runtime::CommandResult fetch(const std::string& url) {
    testing::Answer created = runtime_.call("http_fetch", {{"method", "GET"}, {"url", url}});
    if (!created->has_value() || !created->value()) return Error{"not created"};
    const Json rid = std::get<Json>(created->value().value());
    testing::Answer sent = runtime_.call("http_fetch_send", {{"rid", rid}});
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The answer to the send comes through UI tasks, so this thread has to run them while it
    // waits. It sleeps only when there was nothing to run, and gives up after kPatience instead of
    // hanging the test program.
    while (!sent->has_value() && std::chrono::steady_clock::now() < deadline) {
      if (runtime_.run_ui_tasks() == 0) Sleep(5);
    }
    if (!sent->has_value()) return Error{"no answer"};
    // The first star reaches the shared answer slot, the second the result that the loop has seen
    // filled in.
    return **sent;
  }

  testing::FakeRuntime runtime_;
};

TEST_F(WinHttpFetchBridge, FollowsARedirectInsideTheScopeAndRefusesOneOutsideIt) {
  // Declared before api because api's handler captures it by reference and must not outlive it.
  LoopbackServer outside([](const HttpExchange&) { return HttpReply{200, "OK", {}, {"x"}}; });
  LoopbackServer api([&](const HttpExchange& exchange) {
    // A relative Location: the bridge has to resolve it against the request's URL, giving origin +
    // "/landed", which the last return answers with 200.
    if (exchange.target == "/inside") return HttpReply{302, "Found", {{"Location", "/landed"}}, {}};
    if (exchange.target == "/outside")
      return HttpReply{307, "Temporary Redirect", {{"Location", outside.origin() + "/"}}, {}};
    return HttpReply{200, "Fine", {}, {"here"}};
  });
  const auto bridge = bridge_for(api.origin());

  const runtime::CommandResult inside = fetch(api.origin() + "/inside");
  ASSERT_TRUE(inside.ok()) << inside.error().message;
  const Json head = std::get<Json>(inside.value());
  EXPECT_EQ(head["status"], 200);
  EXPECT_EQ(head["statusText"], "Fine");
  // The page sees the URL it landed on, not the one it asked for.
  EXPECT_EQ(head["url"], api.origin() + "/landed");

  const runtime::CommandResult refused = fetch(api.origin() + "/outside");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "redirect outside the fetch scope was refused");
  // The error text alone would not show that the refusal came before the request was sent; the
  // other server's count does.
  EXPECT_EQ(outside.requests(), 0) << "a request left the fetch scope";
}

TEST_F(WinHttpFetchBridge, FailsTheSendWithTheTransportsTextWhenNothingListens) {
  std::string origin;
  {
    // Binding a real port and closing it again gives an origin where nothing listens. The bridge's
    // scope still covers that origin, so the failure comes from the transport and not from the
    // scope check.
    const LoopbackServer gone([](const HttpExchange&) { return HttpReply{}; });
    origin = gone.origin();
  }
  const auto bridge = bridge_for(origin);
  const runtime::CommandResult sent = fetch(origin + "/");
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error().message, "a connection with the server could not be established");
}

}  // namespace
}  // namespace orvane::runtime
