/*
 * Tests the fetch bridge from both ends with no network: commands enter through a fake runtime as
 * a page would send them, and a fake engine records the transfers the bridge starts, pauses or
 * cancels. Opening a request takes two commands, http_fetch for an id and http_fetch_send for the
 * response head. The test then plays the network by raising head, data and end events on the sink
 * the bridge gave the engine. An Answer is a shared handle that stays empty until the bridge
 * replies, so a test can hold one and look again after an event.
 */
#include "runtime/fetch_bridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "support/fake_runtime.h"

namespace orvane::runtime {
namespace {

using testing::Answer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Records what the bridge asks of the network and lets the test answer as the network would.
struct FakeEngine final : HttpEngine {
  // The sink is held by reference, so it must outlive the engine. Nothing in the engine calls it:
  // events happen only when a test raises them.
  explicit FakeEngine(HttpEvents& sink) : events(sink) {}
  void start(TransferId id, HttpRequest request) override {
    started.emplace_back(id, std::move(request));
  }
  // Cancelling raises no end event, so the bridge itself has to settle whatever answers were
  // waiting on the transfer.
  void cancel(TransferId id) override { cancelled.push_back(id); }
  void set_paused(TransferId id, bool paused) override { pauses.emplace_back(id, paused); }

  HttpEvents& events;
  std::vector<std::pair<TransferId, HttpRequest>> started;
  std::vector<TransferId> cancelled;
  std::vector<std::pair<TransferId, bool>> pauses;
};

// A pending answer and a successful one both give "(no error)", so a failed expectation prints
// readable text instead of reading an empty optional.
std::string error_of(const Answer& answer) {
  return answer->has_value() && !answer->value() ? answer->value().error().message : "(no error)";
}

Json json_of(const Answer& answer) {
  return answer->has_value() && answer->value() ? std::get<Json>(answer->value().value())
                                                : Json("(no value)");
}

// Empty bytes mean pending or failed. They can't be mistaken for a body read, which carries at
// least its flag byte.
Bytes bytes_of(const Answer& answer) {
  return answer->has_value() && answer->value() ? std::get<Bytes>(answer->value().value())
                                                : Bytes{};
}

class FetchBridgeTest : public ::testing::Test {
 protected:
  // The bridge owns the engine; the factory keeps a raw pointer to it so that tests can reach the
  // records and the sink. The pattern allows any path on this one https host.
  FetchBridgeTest()
      : bridge_({*UrlPattern::parse("https://api.orvane.example/*")}, [this](HttpEvents& events) {
          auto engine = std::make_unique<FakeEngine>(events);
          engine_ = engine.get();
          return engine;
        }) {
    bridge_.install(runtime_);
  }

  // Creates and sends a request; answers its id.
  std::uint64_t open(const Json& args, PageId page = 1) {
    Answer created = runtime_.call("http_fetch", args, page);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. If creation
    // failed, json_of yields a string and reading the id from it throws, which still ends the
    // test.
    EXPECT_TRUE(created->has_value() && created->value()) << error_of(created);
    const std::uint64_t rid = json_of(created).get<std::uint64_t>();
    // Left pending on purpose: the head settles it later. A further open() replaces sent_, so
    // check the earlier answer first.
    sent_ = runtime_.call("http_fetch_send", {{"rid", rid}}, page);
    return rid;
  }

  // Names the newest transfer, which after a redirect is the follow-up rather than the one open()
  // started. At least one transfer must have started, since back() on an empty vector is
  // undefined.
  TransferId last_transfer() const { return engine_->started.back().first; }

  void respond(int status, std::vector<Header> headers = {}) {
    engine_->events.on_head(last_transfer(),
                            HttpResponseHead{status, "Status text", std::move(headers)});
  }

  static Json get(const std::string& url) { return {{"method", "GET"}, {"url", url}}; }

  testing::FakeRuntime runtime_;
  // Must stay declared before bridge_. If the factory runs while bridge_ is being constructed, a
  // later initialiser here would reset the stored pointer to null.
  FakeEngine* engine_ = nullptr;
  FetchBridge bridge_;
  Answer sent_;
};

// The method goes in as "post" and leaves as "POST", while header names keep their case and order.
// The body list 123, 125 arrives as the two bytes of "{}".
TEST_F(FetchBridgeTest, SendsARequestInsideTheScopeAndAnswersTheResponseAsReported) {
  open({{"method", "post"},
        {"url", "https://api.orvane.example/api/messages?x=1"},
        {"headers", Json::array({Json::array({"Content-Type", "application/json"}),
                                 Json::array({"Authorization", "Bearer t0k"})})},
        {"body", Json::array({123, 125})}});
  ASSERT_EQ(engine_->started.size(), 1U);
  const HttpRequest& request = engine_->started[0].second;
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "https://api.orvane.example/api/messages?x=1");
  EXPECT_THAT(request.headers, ElementsAre(Header{"Content-Type", "application/json"},
                                           Header{"Authorization", "Bearer t0k"}));
  EXPECT_EQ(request.body, (Bytes{'{', '}'}));
  EXPECT_FALSE(sent_->has_value());  // nothing until the network answers

  engine_->events.on_head(last_transfer(),
                          HttpResponseHead{201, "Created", {{"X-Thing", "a"}, {"x-thing", "b"}}});
  // Two response headers differing only in case stay separate entries. The rid is 1 because the
  // fixture, and with it the bridge, is built afresh for each test.
  EXPECT_EQ(json_of(sent_), (Json{{"status", 201},
                                  {"statusText", "Created"},
                                  {"url", "https://api.orvane.example/api/messages?x=1"},
                                  {"headers", Json::array({Json::array({"X-Thing", "a"}),
                                                           Json::array({"x-thing", "b"})})},
                                  {"rid", 1}}));
}

TEST_F(FetchBridgeTest, RefusesAddressesOutsideTheScopeWithoutSendingAnything) {
  // In turn: a longer host that starts like the permitted one, another host, the permitted name as
  // user info before the real host, the wrong scheme, the wrong port, and a backslash, which URL
  // parsers read differently. Comparing text prefixes would not tell all of these apart.
  for (const char* url :
       {"https://api.orvane.example.evil.test/api", "https://evil.test/",
        "https://api.orvane.example@evil.test/", "http://api.orvane.example/",
        "https://api.orvane.example:444/", "https://api.orvane.example\\@evil.test/"}) {
    Answer answer = runtime_.call("http_fetch", get(url));
    EXPECT_THAT(error_of(answer), HasSubstr("invalid argument url of command http_fetch")) << url;
  }
  // The refusal comes from http_fetch itself, before there is an id to send, so neither a transfer
  // nor an open request exists.
  EXPECT_TRUE(engine_->started.empty());
  EXPECT_EQ(bridge_.open_requests(), 0U);
}

TEST_F(FetchBridgeTest, NamesTheArgumentTheCommandAndTheFaultForMalformedRequests) {
  const std::string url = "https://api.orvane.example/api";
  struct Case {
    Json args;
    std::string error;
  };
  // Each row has a single fault, so the message must name that argument. "GE T" fails as a token,
  // whereas TRACE is well formed but disallowed. 256 is one more than a byte can hold.
  const Case cases[] = {
      {{{"url", url}}, "invalid argument method of command http_fetch: missing"},
      {{{"method", "GE T"}, {"url", url}},
       "invalid argument method of command http_fetch: not an HTTP method"},
      {{{"method", "TRACE"}, {"url", url}},
       "invalid argument method of command http_fetch: TRACE is not allowed"},
      {{{"method", "GET"}}, "invalid argument url of command http_fetch: missing"},
      {{{"method", "GET"}, {"url", 7}},
       "invalid argument url of command http_fetch: expected a string, found a number"},
      {{{"method", "GET"}, {"url", "not a url"}},
       "invalid argument url of command http_fetch: url contains whitespace"},
      {{{"method", "GET"}, {"url", url}, {"headers", "x"}},
       "invalid argument headers of command http_fetch: expected a list"},
      {{{"method", "GET"},
        {"url", url},
        {"headers", Json::array({Json::array({"X-A", "1\r\nHost: evil.test"})})}},
       "invalid argument headers of command http_fetch: the value of header X-A contains a line "
       "break"},
      {{{"method", "GET"},
        {"url", url},
        {"headers", Json::array({Json::array({"Bad Name", "1"})})}},
       "invalid argument headers of command http_fetch: a header name is not a valid token"},
      {{{"method", "GET"},
        {"url", url},
        {"headers", Json::array({Json::array({"Content-Length", "1"})})}},
       "invalid argument headers of command http_fetch: header Content-Length is set by the host"},
      {{{"method", "GET"}, {"url", url}, {"body", Json::array({1})}},
       "invalid argument body of command http_fetch: a GET request cannot have one"},
      {{{"method", "POST"}, {"url", url}, {"body", Json::array({256})}},
       "invalid argument body of command http_fetch: expected a list of bytes"},
      {{{"method", "POST"}, {"url", url}, {"body", "text"}},
       "invalid argument body of command http_fetch: expected a list of bytes, found a string"},
  };
  for (const Case& c : cases)
    EXPECT_THAT(error_of(runtime_.call("http_fetch", c.args)), HasSubstr(c.error)) << c.args;
  // A string holding digits is not converted to an id. The 99 below has the right type but was
  // never issued, so it gets a different message.
  EXPECT_EQ(error_of(runtime_.call("http_fetch_send", {{"rid", "1"}})),
            "invalid argument rid of command http_fetch_send: expected a non-negative integer, "
            "found a string");
  EXPECT_EQ(error_of(runtime_.call("http_fetch_read_body", {{"rid", 99}})),
            "invalid argument rid of command http_fetch_read_body: no such request");
  EXPECT_EQ(bridge_.open_requests(), 0U);
  EXPECT_TRUE(engine_->started.empty());
}

// A read answers with the bytes at hand plus one flag byte: 0 while the page must read again, 1 at
// the end.
TEST_F(FetchBridgeTest, HandsTheBodyOverPieceByPieceWithTheEndFlagAsTheLastByte) {
  const std::uint64_t rid = open(get("https://api.orvane.example/api/events"));
  respond(200);
  Answer first = runtime_.call("http_fetch_read_body", {{"rid", rid}});
  EXPECT_FALSE(first->has_value());  // waits for the network
  engine_->events.on_data(last_transfer(), Bytes{'d', 'a'});
  EXPECT_EQ(bytes_of(first), (Bytes{'d', 'a', 0}));

  // With no read waiting, pieces are queued and joined: "t" and "a" come back in one answer.
  engine_->events.on_data(last_transfer(), Bytes{'t'});
  engine_->events.on_data(last_transfer(), Bytes{'a'});
  engine_->events.on_end(last_transfer(), std::nullopt);
  EXPECT_EQ(bytes_of(runtime_.call("http_fetch_read_body", {{"rid", rid}})), (Bytes{'t', 'a', 0}));
  // Although the transfer had already ended, the previous read was flagged 0. The end arrives
  // alone as a single 1, and handing it over releases the request.
  EXPECT_EQ(bytes_of(runtime_.call("http_fetch_read_body", {{"rid", rid}})), (Bytes{1}));
  EXPECT_EQ(bridge_.open_requests(), 0U);
}

// The failure goes to whichever answer is waiting: the read once a head has arrived, the send
// before that. Either way the request is released.
TEST_F(FetchBridgeTest, FailsTheReadWhenTheTransferBreaksAndTheSendWhenNothingCameBack) {
  const std::uint64_t rid = open(get("https://api.orvane.example/api/a"));
  respond(200);
  Answer read = runtime_.call("http_fetch_read_body", {{"rid", rid}});
  engine_->events.on_end(last_transfer(), std::string("Connection reset by peer"));
  EXPECT_EQ(error_of(read), "Connection reset by peer");

  open(get("https://api.orvane.example/api/b"));
  engine_->events.on_end(last_transfer(), std::string("Couldn't connect to server"));
  EXPECT_EQ(error_of(sent_), "Couldn't connect to server");
  EXPECT_EQ(bridge_.open_requests(), 0U);
}

TEST_F(FetchBridgeTest, KeepsNoBodyForBodilessResponses) {
  // These statuses carry no body by the HTTP standard. The page has nothing to read, so the
  // request must be released without a read, or three would remain open.
  for (int status : {204, 205, 304}) {
    open(get("https://api.orvane.example/api/none"));
    respond(status);
    EXPECT_EQ(json_of(sent_)["status"], status);
    // A stray byte and the end event must be harmless even for a response that keeps no body.
    engine_->events.on_data(last_transfer(), Bytes{'x'});
    engine_->events.on_end(last_transfer(), std::nullopt);
  }
  EXPECT_EQ(bridge_.open_requests(), 0U);
}

TEST_F(FetchBridgeTest, CancellingRejectsWhatIsWaitingAndStopsTheTransfer) {
  const std::uint64_t rid = open(get("https://api.orvane.example/api/slow"));
  // The cancel command succeeds in its own right; the error goes to the send that was waiting.
  EXPECT_TRUE(runtime_.call("http_fetch_cancel", {{"rid", rid}})->value());
  EXPECT_EQ(error_of(sent_), "Request cancelled");
  EXPECT_THAT(engine_->cancelled, ElementsAre(1U));
  respond(200);  // too late: ignored
  EXPECT_EQ(bridge_.open_requests(), 0U);

  // The second half cancels after the head has arrived, when a read is waiting instead of the
  // send.
  const std::uint64_t streaming = open(get("https://api.orvane.example/api/events"));
  respond(200);
  Answer read = runtime_.call("http_fetch_read_body", {{"rid", streaming}});
  EXPECT_TRUE(runtime_.call("http_fetch_cancel_body", {{"rid", streaming}})->value());
  EXPECT_EQ(error_of(read), "Request cancelled");
  // The record covers the whole test: one cancelled transfer from each half.
  EXPECT_EQ(engine_->cancelled.size(), 2U);
}

TEST_F(FetchBridgeTest, FollowsRedirectsInsideTheScopeAsBrowsersDo) {
  open({{"method", "POST"},
        {"url", "https://api.orvane.example/api/a"},
        {"headers", Json::array({Json::array({"Content-Type", "application/json"}),
                                 Json::array({"Authorization", "B"})})},
        {"body", Json::array({1})}});
  // A 303 turns the POST into a GET, so the body goes and Content-Type with it, while
  // Authorization stays. The relative Location is resolved against the request's address.
  respond(303, {{"Location", "/api/b?page=2"}});
  ASSERT_EQ(engine_->started.size(), 2U);
  // The redirected transfer is cancelled, not read to its end; the follow-up runs under a new
  // transfer id.
  EXPECT_THAT(engine_->cancelled, ElementsAre(1U));
  const HttpRequest& followed = engine_->started[1].second;
  EXPECT_EQ(followed.method, "GET");
  EXPECT_EQ(followed.url, "https://api.orvane.example/api/b?page=2");
  EXPECT_FALSE(followed.body.has_value());
  EXPECT_THAT(followed.headers, ElementsAre(Header{"Authorization", "B"}));

  // Answers the second transfer. The page sees one response, carrying the final address.
  respond(200);
  EXPECT_EQ(json_of(sent_)["url"], "https://api.orvane.example/api/b?page=2");
}

TEST_F(FetchBridgeTest, RefusesARedirectLeavingTheScopeWithoutSendingToItsTarget) {
  // The second target names no scheme and so inherits https, but its host is a different one. The
  // third has the right host over plain http.
  for (const char* target :
       {"https://evil.test/", "//api.orvane.example.evil.test/x", "http://api.orvane.example/"}) {
    open(get("https://api.orvane.example/api/a"));
    // The engine's record grows over the rounds, so the count is taken after open() and must not
    // change with the redirect.
    const std::size_t before = engine_->started.size();
    // The header name is lower case here and capitalised in the test above; both are recognised.
    respond(302, {{"location", target}});
    EXPECT_EQ(error_of(sent_), "redirect outside the fetch scope was refused") << target;
    EXPECT_EQ(engine_->started.size(), before) << target;
  }
  EXPECT_EQ(bridge_.open_requests(), 0U);
}

TEST_F(FetchBridgeTest, KeepsEachPagesRequestsToItselfAndEndsThemWithThePage) {
  const std::uint64_t rid = open(get("https://api.orvane.example/api/a"), 1);
  respond(200);
  // For page 2 the id gives the same message as one never issued, so it learns nothing about page
  // 1's requests.
  EXPECT_EQ(error_of(runtime_.call("http_fetch_read_body", {{"rid", rid}}, 2)),
            "invalid argument rid of command http_fetch_read_body: no such request");
  EXPECT_EQ(error_of(runtime_.call("http_fetch_cancel", {{"rid", rid}}, 2)),
            "invalid argument rid of command http_fetch_cancel: no such request");
  // The refused cancel from page 2 must leave page 1's request running.
  EXPECT_EQ(bridge_.open_requests(), 1U);

  runtime_.close_page(1);
  EXPECT_EQ(bridge_.open_requests(), 0U);
  EXPECT_THAT(engine_->cancelled, ElementsAre(last_transfer()));
}

TEST_F(FetchBridgeTest, PausesATransferWhoseBodyIsNotReadAndResumesOnceItIs) {
  const std::uint64_t rid = open(get("https://api.orvane.example/api/big"));
  respond(200);
  // Three pieces of 512 KiB make 1.5 MiB unread. The fake keeps delivering after the pause, and
  // the bridge must not repeat it.
  const Bytes piece(512 * 1024, 'x');
  for (int i = 0; i < 3; ++i) engine_->events.on_data(last_transfer(), piece);
  EXPECT_THAT(engine_->pauses, ElementsAre(std::pair{last_transfer(), true}));

  // One read hands over two pieces and the flag, 1,048,577 bytes. The third piece stays queued,
  // yet the transfer already resumes.
  EXPECT_EQ(bytes_of(runtime_.call("http_fetch_read_body", {{"rid", rid}})).size(),
            2 * piece.size() + 1);
  EXPECT_THAT(engine_->pauses,
              ElementsAre(std::pair{last_transfer(), true}, std::pair{last_transfer(), false}));
}

TEST_F(FetchBridgeTest, KeepsServingAPageThatNeverReadsItsRefusedResponses) {
  // What a client that drops refused event-stream answers unread leaves behind, for hours.
  for (int attempt = 0; attempt < 600; ++attempt) {
    open(get("https://api.orvane.example/api/events"));
    respond(401);
    engine_->events.on_data(last_transfer(), Bytes{'{', '}'});
    engine_->events.on_end(last_transfer(), std::nullopt);
    // ASSERT stops at the first refused attempt instead of reporting hundreds of them.
    ASSERT_EQ(json_of(sent_)["status"], 401) << attempt;
  }
  // 600 finished but unread responses exceed the cap of 256, so old ones must have been dropped to
  // admit new ones.
  EXPECT_LE(bridge_.open_requests(), 256U);

  const std::uint64_t rid = open(get("https://api.orvane.example/api/number"));
  respond(200);
  engine_->events.on_data(last_transfer(), Bytes{'[', ']'});
  engine_->events.on_end(last_transfer(), std::nullopt);
  // Dropping must not touch the newest response: it has also ended unread, but its page is about
  // to read it.
  EXPECT_EQ(bytes_of(runtime_.call("http_fetch_read_body", {{"rid", rid}})), (Bytes{'[', ']', 0}));
  EXPECT_EQ(bytes_of(runtime_.call("http_fetch_read_body", {{"rid", rid}})), (Bytes{1}));
}

TEST_F(FetchBridgeTest, KeepsAResponseThatIsStillArrivingOrBeingReadAndCountsTheCapPerPage) {
  // Page 1 fills its cap with responses still on the network: none of them may be dropped.
  const std::uint64_t reading = open(get("https://api.orvane.example/api/events"), 1);
  respond(200);
  Answer waiting = runtime_.call("http_fetch_read_body", {{"rid", reading}}, 1);
  // Starts at 1 because the stream opened above counts too: 1 + 255 = 256. None gets an end event,
  // so none is finished and droppable.
  for (int i = 1; i < 256; ++i) {
    open(get("https://api.orvane.example/api/slow"), 1);
    respond(200);
  }
  // The 257th request is turned away at creation. The wording differs from an argument error
  // because the arguments are fine.
  EXPECT_EQ(error_of(runtime_.call("http_fetch", get("https://api.orvane.example/api/x"), 1)),
            "command http_fetch failed: too many open requests");
  EXPECT_FALSE(waiting->has_value()) << "the stream being read is kept";
  EXPECT_TRUE(engine_->cancelled.empty());

  // The other window's page has a cap of its own.
  Answer other = runtime_.call("http_fetch", get("https://api.orvane.example/api/x"), 2);
  // Accepted although 256 requests are open elsewhere, so the count is kept per page and not over
  // the whole bridge.
  EXPECT_TRUE(other->has_value() && other->value()) << error_of(other);
}

}  // namespace
}  // namespace orvane::runtime
