// The WinHTTP engine hands a body over piece by piece, and reads no further while the bridge has
// it paused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <winsock2.h>

#include <array>
#include <thread>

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

// Answers one request with a body of known length in two parts, the second once the test lets
// it go. (Wine's WinHTTP hands over the last bytes of a chunk only with the next chunk's size
// line, so the pieces travel in one sized body here.)
class TwoPartServer {
 public:
  TwoPartServer() : thread_([this] { serve(); }) {}
  TwoPartServer(const TwoPartServer&) = delete;
  TwoPartServer& operator=(const TwoPartServer&) = delete;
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
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    {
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
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nfirst";
    ::send(connection, head.data(), static_cast<int>(head.size()), 0);
    valve.hold_after_first()(1);
    ::send(connection, "second", 6, 0);
    ::shutdown(connection, SD_SEND);
    ::closesocket(connection);
    ::closesocket(listener);
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable ready_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

TEST(WinHttpEngine, HandsOverEachPieceOfABodyAsItArrives) {
  TwoPartServer server;
  UiThread ui;
  RecordingEvents events;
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

TEST(WinHttpEngine, ReadsNoFurtherWhilePausedAndGoesOnWhenResumed) {
  LoopbackServer server([](const HttpExchange&) {
    return HttpReply{200, "OK", {}, {"one", "two", "three"}};
  });
  UiThread ui;
  RecordingEvents events;
  const auto engine = WinHttpEngine::factory(ui.dispatcher(), loopback_settings())(events);
  // As the bridge does when the page falls behind: paused from inside the first piece.
  events.after_data = [&](TransferId id) {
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

}  // namespace
}  // namespace orvane::runtime
