// The WinHTTP engine against a loopback server on 127.0.0.1, with its results coming back through
// the real UI task queue and this thread's message loop, as in the program.
#include "runtime/winhttp/winhttp_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "runtime/fetch_bridge.h"
#include "runtime/windows/ui_task_queue.h"
#include "runtime/winhttp/raw_headers.h"
#include "support/fake_runtime.h"
#include "support/loopback_server.h"

namespace orvane::runtime {

// Headers as a failing expectation shows them.
void PrintTo(const Header& header, std::ostream* out) {
  *out << header.name << ": " << header.value;
}

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::HttpExchange;
using testing::HttpReply;
using testing::LoopbackServer;

constexpr auto kPatience = std::chrono::seconds(20);

// The UI thread: the engine's results arrive through the task queue's window.
class UiThread {
 public:
  // Must run on the thread that will turn the message loop, because a window's messages go to the
  // thread that created it. Throws when the queue can't be made, as a constructor has no other way
  // to report it.
  UiThread() {
    auto queue = windows::UiTaskQueue::create();
    if (!queue) throw std::runtime_error(queue.error().message);
    queue_ = std::move(*queue);
  }

  [[nodiscard]] UiDispatcher dispatcher() const { return queue_->dispatcher(); }

  // Turns the message loop until `done` holds; false when the patience runs out first.
  bool run_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The condition is checked before the first wait and then after each full emptying of the
    // queue, not after each message, so several events may have been delivered by the time it is
    // seen to hold.
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // Checked before the cast below, where a negative rest would become a very large DWORD.
      if (left.count() <= 0) return false;
      // Sleeps until a message comes or the time is up. It wakes for new input only, not for
      // messages it has already seen, so the loop below has to empty the queue before the next
      // wait.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&message);
    }
    return true;
  }

  // Delivers what is waiting for this thread now, without waiting for more.
  static void drain() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&message);
  }

 private:
  std::unique_ptr<windows::UiTaskQueue> queue_;
};

// What one transfer reported. A good end is ended with no error; before the end, error is empty as
// well, so it says nothing without ended.
struct Outcome {
  std::optional<HttpResponseHead> head;
  std::string body;
  std::vector<std::string> pieces;  // what each on_data carried
  bool ended = false;
  std::optional<std::string> error;
  bool off_the_ui_thread = false;
};

// Records first and calls the hook after, so that a hook such as the pausing one finds the piece
// it was called for already in seen. A hook may call the engine back from inside the event.
struct RecordingEvents final : HttpEvents {
  void on_head(TransferId id, HttpResponseHead head) override {
    note(id).head = std::move(head);
    if (after_head) after_head(id);
  }
  void on_data(TransferId id, Bytes data) override {
    note(id).body.append(data.begin(), data.end());
    note(id).pieces.emplace_back(data.begin(), data.end());
    if (after_data) after_data(id);
  }
  void on_end(TransferId id, std::optional<std::string> error) override {
    note(id).ended = true;
    note(id).error = std::move(error);
  }
  // Makes the entry on a transfer's first event, so an id absent from seen has reported nothing.
  // Reading seen[id] in a test makes an entry too, which is why the tests look at silent transfers
  // with count(). The thread flag, once set, stays set.
  Outcome& note(TransferId id) {
    Outcome& outcome = seen[id];
    if (GetCurrentThreadId() != ui_thread) outcome.off_the_ui_thread = true;
    return outcome;
  }
  [[nodiscard]] bool ended(TransferId id) const {
    auto it = seen.find(id);
    return it != seen.end() && it->second.ended;
  }

  // Taken when the object is made, which therefore has to happen on the UI thread.
  DWORD ui_thread = GetCurrentThreadId();
  std::map<TransferId, Outcome> seen;
  std::function<void(TransferId)> after_head;
  std::function<void(TransferId)> after_data;
};

WinHttpSettings loopback_settings() {
  return {.user_agent = "Orvane/test", .system_proxy = false};
}

// Holds a reply between its pieces until the test lets it go; lets go in any case at its end,
// so that no server thread stays held.
class Valve {
 public:
  Valve() = default;
  Valve(const Valve&) = delete;
  Valve& operator=(const Valve&) = delete;
  ~Valve() { open(); }

  void open() {
    {
      // Set under the lock: otherwise a thread that has just found the valve shut, but isn't
      // asleep yet, would miss the notification and wait for ever. A valve once open stays open.
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // For HttpReply::before_piece: every piece after the first waits for the valve.
  std::function<void(std::size_t)> hold_after_first() {
    // Holds a pointer to this valve, so the valve must outlive every use of the function. Pieces
    // count from 0: piece 0 goes straight through, piece 1 waits until open() has been called, and
    // doesn't wait at all if that was before.
    return [this](std::size_t piece) {
      std::unique_lock lock(mutex_);
      if (piece > 0) opened_.wait(lock, [this] { return open_; });
    };
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

TEST(WinHttpEngine, SendsTheRequestAndHandsStatusReasonHeadersAndBodyToTheUiThread) {
  LoopbackServer server([](const HttpExchange& exchange) {
    return HttpReply{201,
                     "Created Here",
                     {{"Content-Type", "text/plain"}, {"X-Reply", "  yes  "}, {"x-lower", "b"}},
                     {"made " + exchange.body}};
  });
  UiThread ui;
  RecordingEvents events;
  const auto engine = WinHttpEngine::factory(ui.dispatcher(), loopback_settings())(events);
  engine->start(1, HttpRequest{"POST",
                               server.origin() + "/things?kind=a%20b",
                               {{"X-Probe", "1"}, {"Content-Type", "application/json"}},
                               Bytes{'{', '}'}});
  ASSERT_TRUE(ui.run_until([&] { return events.ended(1); }));

  const Outcome& outcome = events.seen[1];
  EXPECT_EQ(outcome.error, std::nullopt);
  EXPECT_FALSE(outcome.off_the_ui_thread) << "an event reached the bridge off the UI thread";
  ASSERT_TRUE(outcome.head.has_value());
  EXPECT_EQ(outcome.head->status, 201);
  EXPECT_EQ(outcome.head->status_text, "Created Here");
  // A superset, because the server may add headers of its own. The spaces around yes are gone,
  // while x-lower keeps its small letter.
  EXPECT_THAT(outcome.head->headers,
              ::testing::IsSupersetOf({Header{"Content-Type", "text/plain"},
                                       Header{"X-Reply", "yes"}, Header{"x-lower", "b"}}));
  EXPECT_EQ(outcome.body, "made {}");

  ASSERT_EQ(server.exchanges().size(), 1U);
  const HttpExchange sent = server.exchanges()[0];
  EXPECT_EQ(sent.method, "POST");
  // The escape goes out as it was given, neither decoded nor escaped a second time.
  EXPECT_EQ(sent.target, "/things?kind=a%20b");
  EXPECT_EQ(sent.header("x-probe"), "1");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  EXPECT_EQ(sent.header("user-agent"), "Orvane/test");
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
    std::string seen_body;  // what the response body reads back; HEAD has none
  };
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
  // All six transfers run on one engine at once, with ids 1 to 6, and may end in any order; the
  // events are told apart by id alone.
  for (std::size_t i = 0; i < cases.size(); ++i)
    engine->start(i + 1, HttpRequest{cases[i].method, server.origin() + "/", {}, cases[i].body});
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

// Answers one request with a body of known length in two parts, the second once the test lets
// it go. (Wine's WinHTTP hands over the last bytes of a chunk only with the next chunk's size
// line, so the pieces travel in one sized body here.)
class TwoPartServer {
 public:
  TwoPartServer() : thread_([this] { serve(); }) {}
  TwoPartServer(const TwoPartServer&) = delete;
  TwoPartServer& operator=(const TwoPartServer&) = delete;
  // The valve is opened first, since join would otherwise wait for a thread that waits for the
  // valve. The thread also waits for a connection, so a test has to send its one request.
  ~TwoPartServer() {
    valve.open();
    thread_.join();
  }
  [[nodiscard]] std::string origin() const {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return port_ != 0; });
    return "http://127.0.0.1:" + std::to_string(port_);
  }

  Valve valve;

 private:
  void serve() {
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one, and getsockname reads back which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    {
      // Published after listen, so that a client which has the origin can connect at once.
      const std::lock_guard lock(mutex_);
      port_ = ntohs(address.sin_port);
    }
    ready_.notify_all();
    const SOCKET connection = ::accept(listener, nullptr, nullptr);
    std::string request;
    std::array<char, 1024> buffer{};
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int got = ::recv(connection, buffer.data(), static_cast<int>(buffer.size()), 0);
      if (got <= 0) break;
      request.append(buffer.data(), static_cast<std::size_t>(got));
    }
    // 11 is first and second together, 5 + 6. After these bytes the client knows that 6 are still
    // to come and can't take the body as finished.
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nfirst";
    ::send(connection, head.data(), static_cast<int>(head.size()), 0);
    // Asks for the waiting function and calls it as for piece 1, which holds this thread until the
    // valve opens.
    valve.hold_after_first()(1);
    ::send(connection, "second", 6, 0);
    ::shutdown(connection, SD_SEND);
    ::closesocket(connection);
    ::closesocket(listener);
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable ready_;
  std::uint16_t port_ = 0;
  // Declared last, so that the valve, the mutex and the port are built before serve() uses them
  // from the new thread.
  std::thread thread_;
};

TEST(WinHttpEngine, HandsOverEachPieceOfABodyAsItArrives) {
  TwoPartServer server;
  UiThread ui;
  RecordingEvents events;
  // Made last and so destroyed first: the engine uses the dispatcher of ui and reports to events,
  // and both must still be there while it ends.
  const auto engine = WinHttpEngine::factory(ui.dispatcher(), loopback_settings())(events);
  engine->start(1, HttpRequest{"GET", server.origin() + "/stream", {}, std::nullopt});

  // The server sends "second" only once "first" has reached the UI thread.
  ASSERT_TRUE(ui.run_until([&] { return events.seen[1].body == "first"; }))
      << "the first piece was held back until more arrived";
  EXPECT_FALSE(events.ended(1));
  server.valve.open();
  ASSERT_TRUE(ui.run_until([&] { return events.ended(1); }));
  EXPECT_EQ(events.seen[1].error, std::nullopt);
  EXPECT_EQ(events.seen[1].body, "firstsecond");
}

TEST(WinHttpEngine, EndsATransferWithTheTransportsOwnTextWhenNothingListens) {
  std::string origin;
  {
    // Taken down at the end of this block, which leaves an address with a port where nothing
    // listens any more.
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

TEST(WinHttpEngine, HandsARedirectBackInsteadOfFollowingIt) {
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
  EXPECT_THAT(events.seen[1].head->headers,
              ::testing::Contains(Header{"Location", elsewhere.origin() + "/landing"}));
  EXPECT_EQ(elsewhere.requests(), 0);
}

TEST(WinHttpEngine, ReportsNothingMoreForACancelledTransfer) {
  HttpReply held{200, "OK", {}, {"first", "second"}};
  // Captures held by reference and copies it for each request, so the before_piece set below is in
  // the replies.
  LoopbackServer server([&](const HttpExchange&) { return held; });
  Valve valve;  // after the server: opened before the server waits for its threads
  held.before_piece = valve.hold_after_first();
  UiThread ui;
  RecordingEvents events;
  const auto engine = WinHttpEngine::factory(ui.dispatcher(), loopback_settings())(events);

  // 1 is cancelled once its head is in, 2 before anything came back.
  engine->start(1, HttpRequest{"GET", server.origin() + "/one", {}, std::nullopt});
  engine->start(2, HttpRequest{"GET", server.origin() + "/two", {}, std::nullopt});
  // The loop hasn't turned since the start, so nothing of transfer 2 can have been delivered yet;
  // whatever is already queued for it must be dropped.
  engine->cancel(2);
  ASSERT_TRUE(ui.run_until([&] { return events.seen[1].head.has_value(); }));
  engine->cancel(1);
  // The first piece may or may not have come with the head, so the later check is against this
  // copy and not a fixed text.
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

TEST(WinHttpEngine, ReadsNoFurtherWhilePausedAndGoesOnWhenResumed) {
  LoopbackServer server([](const HttpExchange&) {
    return HttpReply{200, "OK", {}, {"one", "two", "three"}};
  });
  UiThread ui;
  RecordingEvents events;
  const auto engine = WinHttpEngine::factory(ui.dispatcher(), loopback_settings())(events);
  // As the bridge does when the page falls behind: paused from inside the first piece.
  events.after_data = [&](TransferId id) {
    // The size is 1 just once, so the pieces after the resume don't pause it again; the id keeps
    // transfer 2 out.
    if (id == 1 && events.seen[1].pieces.size() == 1) engine->set_paused(1, true);
  };
  engine->start(1, HttpRequest{"GET", server.origin() + "/", {}, std::nullopt});
  ASSERT_TRUE(ui.run_until([&] { return !events.seen[1].pieces.empty(); }));
  // Another transfer runs to its end meanwhile; the paused one has read nothing further.
  LoopbackServer plain([](const HttpExchange&) { return HttpReply{200, "OK", {}, {"plain"}}; });
  engine->start(2, HttpRequest{"GET", plain.origin() + "/", {}, std::nullopt});
  ASSERT_TRUE(ui.run_until([&] { return events.ended(2); }));
  EXPECT_EQ(events.seen[1].pieces.size(), 1U);
  EXPECT_FALSE(events.ended(1));

  engine->set_paused(1, false);
  ASSERT_TRUE(ui.run_until([&] { return events.ended(1); }));
  EXPECT_EQ(events.seen[1].error, std::nullopt);
  EXPECT_EQ(events.seen[1].body, "onetwothree");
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
  // Started right before the engine goes, without a turn of the loop, so nothing of it can be
  // delivered until the drain below.
  engine->start(2, HttpRequest{"GET", server.origin() + "/other", {}, std::nullopt});

  engine.reset();  // returns although the server still holds the rest of the first body
  valve.open();
  // Delivers what was queued before the reset. Such a task must find its engine gone and leave
  // events alone.
  UiThread::drain();
  EXPECT_FALSE(events.seen[1].ended);
  EXPECT_EQ(events.seen.count(2), 0U) << "an event reached the bridge after its engine was gone";
}

TEST(WinHttpEngine, ReadsHeaderLinesInOrderWithTheirNamesAsReceived) {
  // The status line gives no header. Spaces around a value go, an empty value stays as an empty
  // string, the two Set-Cookie lines aren't joined, and a line is split at its first colon, so the
  // time in Date stays whole.
  EXPECT_THAT(parse_raw_headers("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                "x-empty:\r\nSet-Cookie: a=1\r\nSet-Cookie:  b=2 \r\n"
                                "Date: Thu, 17 Dec 2026 02:00:00 GMT\r\n\r\n"),
              ElementsAre(Header{"Content-Type", "text/plain"}, Header{"x-empty", ""},
                          Header{"Set-Cookie", "a=1"}, Header{"Set-Cookie", "b=2"},
                          Header{"Date", "Thu, 17 Dec 2026 02:00:00 GMT"}));
  EXPECT_THAT(parse_raw_headers("HTTP/1.1 204 No Content\r\n\r\n"), ElementsAre());
  EXPECT_THAT(parse_raw_headers(""), ElementsAre());
}

// The fetch bridge over the WinHTTP engine, as the program puts them together.
class WinHttpFetchBridge : public ::testing::Test {
 protected:
  std::unique_ptr<FetchBridge> bridge_for(const std::string& origin) {
    auto bridge = std::make_unique<FetchBridge>(
        std::vector<UrlPattern>{*UrlPattern::parse(origin + "/*")},
        WinHttpEngine::factory(runtime_.ui_dispatcher(), loopback_settings()));
    bridge->install(runtime_);
    return bridge;
  }

  // Creates and sends a request; answers what the send answered.
  runtime::CommandResult fetch(const std::string& url) {
    // Two steps: http_fetch must answer at once with an id, since no task is run before its answer
    // is read, and http_fetch_send takes that id and may answer later.
    testing::Answer created = runtime_.call("http_fetch", {{"method", "GET"}, {"url", url}});
    if (!created->has_value() || !created->value()) return Error{"not created"};
    const Json rid = std::get<Json>(created->value().value());
    testing::Answer sent = runtime_.call("http_fetch_send", {{"rid", rid}});
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!sent->has_value() && std::chrono::steady_clock::now() < deadline) {
      // The fake runtime's tasks are run by hand here. The pause of 5 ms comes when none was
      // waiting, to leave the engine time without a busy loop.
      if (runtime_.run_ui_tasks() == 0) Sleep(5);
    }
    if (!sent->has_value()) return Error{"no answer"};
    return **sent;
  }

  // Outlives the bridge, which each test holds in a local variable.
  testing::FakeRuntime runtime_;
};

TEST_F(WinHttpFetchBridge, FollowsARedirectInsideTheScopeAndRefusesOneOutsideIt) {
  LoopbackServer outside([](const HttpExchange&) { return HttpReply{200, "OK", {}, {"x"}}; });
  LoopbackServer api([&](const HttpExchange& exchange) {
    // Location is relative here and is resolved against the request's address; /landed then falls
    // through to the last reply. The other redirect names a full address on the second server.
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
  EXPECT_EQ(head["url"], api.origin() + "/landed");

  const runtime::CommandResult refused = fetch(api.origin() + "/outside");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "redirect outside the fetch scope was refused");
  EXPECT_EQ(outside.requests(), 0) << "a request left the fetch scope";
}

TEST_F(WinHttpFetchBridge, FailsTheSendWithTheTransportsTextWhenNothingListens) {
  std::string origin;
  {
    const LoopbackServer gone([](const HttpExchange&) { return HttpReply{}; });
    origin = gone.origin();
  }
  const auto bridge = bridge_for(origin);
  const runtime::CommandResult sent = fetch(origin + "/");
  ASSERT_FALSE(sent.ok());
  // The engine's error text comes through the bridge unchanged: it is the one the engine's own
  // test expects above.
  EXPECT_EQ(sent.error().message, "a connection with the server could not be established");
}

}  // namespace
}  // namespace orvane::runtime
