// A small HTTP/1.1 server on 127.0.0.1 for tests: one thread accepting, one per connection,
// every connection closed after its response. It stops with its owner.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvane::testing {

struct HttpExchange {
  std::string method;
  std::string target;  // path and query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  [[nodiscard]] std::string header(std::string_view name) const;  // "" when absent
};

struct HttpReply {
  HttpReply() = default;
  HttpReply(int status, std::string reason,
            std::vector<std::pair<std::string, std::string>> headers,
            std::vector<std::string> pieces)
      : status(status),
        reason(std::move(reason)),
        headers(std::move(headers)),
        pieces(std::move(pieces)) {}

  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  // One piece is sent with a Content-Length; several are sent chunked, `gap` apart.
  std::vector<std::string> pieces;
  std::chrono::milliseconds gap{0};
  // Called (on the server's thread) before each chunked piece is sent; may wait.
  std::function<void(std::size_t piece)> before_piece;
};

class LoopbackServer {
 public:
  using Handler = std::function<HttpReply(const HttpExchange&)>;

  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  LoopbackServer(LoopbackServer&&) = delete;
  LoopbackServer& operator=(LoopbackServer&&) = delete;

  [[nodiscard]] std::uint16_t port() const { return port_; }
  [[nodiscard]] std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  [[nodiscard]] int requests() const { return requests_.load(); }
  [[nodiscard]] std::vector<HttpExchange> exchanges() const;

 private:
  void accept_loop();
  void serve(int connection);

  Handler handler_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  std::vector<HttpExchange> exchanges_;   // guarded by mutex_
  std::vector<std::thread> connections_;  // guarded by mutex_
  std::thread acceptor_;
};

// Serves the files of a folder, with "/" as index.html.
LoopbackServer::Handler serve_folder(std::string root);

}  // namespace orvane::testing
