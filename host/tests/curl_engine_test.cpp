// The libcurl engine against a loopback server, with a queue standing in for the UI thread.
// gtest_discover_tests runs every test in a process of its own, so what a test finds mapped
// into the process is its own doing.
#include "runtime/curl/curl_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>

#include "runtime/curl/curl_library.h"
#include "support/loopback_server.h"

namespace orvane::runtime {
namespace {

using testing::HttpExchange;
using testing::HttpReply;
using testing::LoopbackServer;

// The UI thread: tasks the engine posts wait here until the test runs them.
class TaskQueue {
 public:
  // The returned function captures this queue by pointer, so the queue must outlive the engine
  // that holds it. The tests declare the queue before the engine, which makes it the later one to
  // be destroyed.
  UiDispatcher dispatcher() {
    return [this](UiTask task) {
      const std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      arrived_.notify_all();
    };
  }

  // Runs posted tasks until `done` holds; false when ten seconds pass first.
  bool run_until(const std::function<bool()>& done) {
    // One deadline covers the whole call rather than each task, so a steady trickle of tasks does
    // not extend the waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      UiTask task;
      {
        std::unique_lock lock(mutex_);
        // The lock is released while waiting, so the engine can post. Tasks already queued are
        // still taken after the deadline; only an empty queue at that point gives false.
        if (!arrived_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // Runs after the lock is released. A task that posts another one would otherwise lock the
      // same mutex twice on this thread.
      task();
    }
    return true;
  }

  // Waits, without running them, until `count` tasks are queued; false after ten seconds.
  bool await_queued(std::size_t count) {
    // The count is of all tasks waiting in the queue, not of those that arrive during the call.
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return tasks_.size() >= count; });
  }

  void run_all() {
    std::deque<UiTask> all;
    {
      const std::lock_guard lock(mutex_);
      // Swapping empties the queue in one step, so tasks run without the lock. Anything posted
      // while they run stays queued for a later call.
      all.swap(tasks_);
    }
    for (UiTask& task : all) task();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<UiTask> tasks_;
};

// What one transfer has reported so far. The error is empty both while a transfer runs and after
// it succeeds, so ended is needed to tell the two apart.
struct Outcome {
  std::optional<HttpResponseHead> head;
  std::string body;
  bool ended = false;
  std::optional<std::string> error;
};

// Files each event under its transfer id. The map needs no lock, because events arrive through
// tasks that the test runs on its own thread. Looking up an id with [] creates an empty entry, so
// a test that expects no events must check seen.empty() first.
struct RecordingEvents final : HttpEvents {
  void on_head(TransferId id, HttpResponseHead head) override { seen[id].head = std::move(head); }
  void on_data(TransferId id, Bytes data) override {
    seen[id].body.append(data.begin(), data.end());
  }
  void on_end(TransferId id, std::optional<std::string> error) override {
    seen[id].ended = true;
    seen[id].error = std::move(error);
  }
  std::map<TransferId, Outcome> seen;
};

// Reads the Linux list of mapped files. The slash in the search text makes a path component begin
// with "libcurl", so a test program with curl elsewhere in its name does not count.
bool libcurl_is_loaded() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/libcurl") != std::string::npos) return true;
  return false;
}

HttpRequest get(const std::string& url) {
  return HttpRequest{"GET", url, {{"X-Probe", "1"}}, std::nullopt};
}

TEST(CurlEngine, OpensLibcurlOnlyWhenItStartsItsFirstTransfer) {
  LoopbackServer server([](const HttpExchange&) {
    return HttpReply{201, "Created", {{"Content-Type", "text/plain"}}, {"made"}};
  });
  TaskQueue ui;
  RecordingEvents events;
  // The factory call binds the dispatcher and user agent; the function it returns then takes the
  // event receiver and builds the engine.
  const auto engine = CurlEngine::factory(ui.dispatcher(), "Orvane/test")(events);
  // Must come before start: building the engine alone is not allowed to load the library, and the
  // check after the transfer shows that the probe can see it.
  EXPECT_FALSE(libcurl_is_loaded()) << "the program's start would pay for loading libcurl";

  engine->start(1, get(server.origin() + "/things"));
  ASSERT_TRUE(ui.run_until([&] { return events.seen[1].ended; }));
  EXPECT_TRUE(libcurl_is_loaded());
  const Outcome& outcome = events.seen[1];
  EXPECT_EQ(outcome.error, std::nullopt);
  ASSERT_TRUE(outcome.head.has_value());
  EXPECT_EQ(outcome.head->status, 201);
  EXPECT_EQ(outcome.head->status_text, "Created");
  EXPECT_EQ(outcome.body, "made");
  ASSERT_EQ(server.exchanges().size(), 1U);
  EXPECT_EQ(server.exchanges()[0].header("x-probe"), "1");
  EXPECT_EQ(server.exchanges()[0].header("user-agent"), "Orvane/test");
}

TEST(CurlEngine, RunsTransfersQueuedWhileItWasStillOpeningLibcurl) {
  LoopbackServer server([](const HttpExchange& exchange) {
    // Echoing the requested path lets the test notice a body delivered under the wrong transfer
    // id.
    return HttpReply{200, "OK", {}, {exchange.target}};
  });
  TaskQueue ui;
  RecordingEvents events;
  const auto engine = CurlEngine::factory(ui.dispatcher(), "Orvane/test")(events);
  // The starts follow each other without waiting, so the later ones can arrive while the first is
  // still causing the library to open. None of them may be lost.
  for (TransferId id = 1; id <= 3; ++id)
    engine->start(id, get(server.origin() + "/n/" + std::to_string(id)));
  ASSERT_TRUE(ui.run_until(
      [&] { return events.seen[1].ended && events.seen[2].ended && events.seen[3].ended; }));
  for (TransferId id = 1; id <= 3; ++id)
    EXPECT_EQ(events.seen[id].body, "/n/" + std::to_string(id));
}

TEST(CurlEngine, EndsATransferWithTheTransportsOwnTextWhenNothingListens) {
  std::string origin;
  {
    // The server lives only for this block. Its origin is kept after it has stopped, which gives
    // an address where a connection should fail.
    const LoopbackServer gone([](const HttpExchange&) { return HttpReply{}; });
    origin = gone.origin();
  }
  TaskQueue ui;
  RecordingEvents events;
  const auto engine = CurlEngine::factory(ui.dispatcher(), "Orvane/test")(events);
  engine->start(7, get(origin + "/"));
  ASSERT_TRUE(ui.run_until([&] { return events.seen[7].ended; }));
  EXPECT_FALSE(events.seen[7].head.has_value());
  ASSERT_TRUE(events.seen[7].error.has_value());
  // The first letter is left out so that both "Connect" and "connect" match, whatever the wording
  // around it.
  EXPECT_NE(events.seen[7].error->find("onnect"), std::string::npos) << *events.seen[7].error;
}

TEST(CurlEngine, EndsEveryTransferWithTheReasonWhenLibcurlCannotBeOpened) {
  // What the program meets where libcurl is not installed.
  static const Result<const CurlLibrary*> absent = [] {
    // A library that did open would also give a failed result here, so the ok() check alone proves
    // little; the comparison of the message text is what tells the cases apart.
    Result<CurlLibrary> opened = open_curl_library("libcurl-absent-from-this-system.so.4");
    return opened ? fail("the library was found") : Result<const CurlLibrary*>(opened.error());
  }();
  ASSERT_FALSE(absent.ok());
  EXPECT_THAT(absent.error().message,
              ::testing::StartsWith("cannot load the HTTP library libcurl "
                                    "(libcurl-absent-from-this-system.so.4: cannot open"));
  TaskQueue ui;
  RecordingEvents events;
  // The engine is built directly, not through the factory, to replace the function that supplies
  // the library. That function returns a reference, and having no captures it can reach the result
  // only because it is static.
  CurlEngine engine(events, ui.dispatcher(), "Orvane/test",
                    []() -> const Result<const CurlLibrary*>& { return absent; });
  engine.start(1, get("http://127.0.0.1:9/"));
  engine.start(2, get("http://127.0.0.1:9/"));
  ASSERT_TRUE(ui.run_until([&] { return events.seen[1].ended && events.seen[2].ended; }));
  engine.start(3, get("http://127.0.0.1:9/"));  // after the worker has given up
  ASSERT_TRUE(ui.run_until([&] { return events.seen[3].ended; }));
  // All three get the same text and no head, whether they were queued before the failure was known
  // or started after it.
  for (TransferId id = 1; id <= 3; ++id) {
    EXPECT_FALSE(events.seen[id].head.has_value());
    EXPECT_EQ(events.seen[id].error, absent.error().message);
  }
}

TEST(CurlEngine, StopsWithATransferInFlightAndDropsWhatItHadAlreadyPosted) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  HttpReply held{200, "OK", {}, {"first", "second"}};
  // Pieces count from zero: the first goes out at once, and the second waits until release is set.
  // This keeps the transfer in flight for as long as the test wants.
  held.before_piece = [&](std::size_t piece) {
    std::unique_lock lock(mutex);
    if (piece > 0) released.wait(lock, [&] { return release; });
  };
  LoopbackServer server([&](const HttpExchange&) { return held; });
  // However the test ends, the server's thread must not stay held.
  const std::shared_ptr<void> let_go(nullptr, [&](void*) {
    {
      // This deleter runs at scope exit even though the pointer it belongs to is null. Being
      // declared after the server, let_go is destroyed before it, so the held reply is released
      // before the server is torn down.
      const std::lock_guard lock(mutex);
      release = true;
    }
    released.notify_all();
  });
  TaskQueue ui;
  RecordingEvents events;
  auto engine = CurlEngine::factory(ui.dispatcher(), "Orvane/test")(events);
  engine->start(1, get(server.origin() + "/stream"));
  ASSERT_TRUE(ui.await_queued(2));  // the head and the first piece, not yet delivered

  // The two queued tasks now outlive their engine. Running them afterwards must neither touch it
  // nor deliver anything.
  engine.reset();  // returns although the server still holds the rest of the body
  ui.run_all();
  EXPECT_TRUE(events.seen.empty()) << "an event reached the bridge after its engine was gone";
}

}  // namespace
}  // namespace orvane::runtime
