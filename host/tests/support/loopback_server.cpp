/*
 * Serves HTTP over plain sockets. The accepting thread polls for clients and gives each a thread
 * of its own, which reads one request, records it, asks the handler for a reply, sends that and
 * closes. Recorded exchanges and the thread list share one mutex, while the stop flag and the
 * request count are atomic. The handler runs outside the lock and may be called from several
 * threads at once.
 */
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace orvane::testing {
namespace {

// send may take only part of the data, so it repeats with the rest. MSG_NOSIGNAL turns a client
// that has hung up into a false result instead of a SIGPIPE that would end the test process.
bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::string HttpExchange::header(std::string_view name) const {
  // Names match in any letter case, and the first match wins when a header is repeated.
  for (const auto& [key, value] : headers) {
    if (lower(key) == lower(std::string(name))) return value;
  }
  return "";
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below. The socket
  // already listens before the thread starts, so a client can connect as soon as the constructor
  // returns.
  address.sin_port = 0;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0) {
    ::close(listener_);
    throw std::runtime_error("bind");
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  // The acceptor goes first, so that no connection thread can be added after the list is taken.
  acceptor_.join();
  ::close(listener_);
  std::vector<std::thread> connections;
  {
    const std::lock_guard lock(mutex_);
    // Moved out so the joins happen without the lock: a connection thread needs the same mutex to
    // record its exchange.
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) connection.join();
}

std::vector<HttpExchange> LoopbackServer::exchanges() const {
  const std::lock_guard lock(mutex_);
  return exchanges_;
}

void LoopbackServer::accept_loop() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // The 50 ms limit lets the loop notice the stop flag even when no client comes.
    if (::poll(&waiting, 1, 50) <= 0) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    const std::lock_guard lock(mutex_);
    connections_.emplace_back([this, connection] {
      serve(connection);
      ::close(connection);
    });
  }
}

void LoopbackServer::serve(int connection) {
  std::string data;
  std::array<char, 4096> buffer{};
  std::size_t head_end = std::string::npos;
  // Adds whatever has arrived to data. False ends the connection without a reply: the server is
  // stopping, the client was silent for 2 seconds, or it closed.
  const auto receive = [&] {
    pollfd waiting{connection, POLLIN, 0};
    if (stopping_ || ::poll(&waiting, 1, 2000) <= 0) return false;
    const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
    if (got <= 0) return false;
    data.append(buffer.data(), static_cast<std::size_t>(got));
    return true;
  };
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    if (!receive()) return;
  }
  HttpExchange exchange;
  std::istringstream head(data.substr(0, head_end));
  std::string line;
  std::getline(head, line);
  std::istringstream request_line(line);
  request_line >> exchange.method >> exchange.target;
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    exchange.headers.emplace_back(line.substr(0, colon), value);
  }
  const std::string length_text = exchange.header("content-length");
  const std::size_t length = length_text.empty() ? 0 : std::stoul(length_text);
  // The 4 is the blank line's CRLF CRLF. With head_end at 100 and a length of 5, the request is
  // complete at 109 bytes; part of the body may have come with the head.
  while (data.size() < head_end + 4 + length) {
    if (!receive()) return;
  }
  exchange.body = data.substr(head_end + 4, length);
  ++requests_;
  {
    const std::lock_guard lock(mutex_);
    // Recorded before the handler runs, so a test can see the request while its reply is still
    // held back.
    exchanges_.push_back(exchange);
  }

  const HttpReply reply = handler_(exchange);
  std::string out =
      "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\nConnection: close\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  // Two or more pieces are chunked; one or none goes out whole with its length, and then gap and
  // before_piece are not used.
  const bool chunked = reply.pieces.size() > 1;
  if (chunked) {
    out += "Transfer-Encoding: chunked\r\n\r\n";
  } else {
    out += "Content-Length: " + std::to_string(reply.pieces.empty() ? 0 : reply.pieces[0].size()) +
           "\r\n\r\n";
    if (!reply.pieces.empty()) out += reply.pieces[0];
  }
  if (!send_all(connection, out) || !chunked) return;
  for (std::size_t i = 0; i < reply.pieces.size(); ++i) {
    const std::string& piece = reply.pieces[i];
    std::this_thread::sleep_for(reply.gap);
    if (reply.before_piece) reply.before_piece(i);
    std::ostringstream chunk;
    // Chunk sizes are in hexadecimal: a piece of 26 bytes is announced as 1a. An empty piece would
    // be written as size 0, which ends the body early, so pieces should not be empty.
    chunk << std::hex << piece.size() << "\r\n" << piece << "\r\n";
    if (stopping_ || !send_all(connection, chunk.str())) return;
  }
  send_all(connection, "0\r\n\r\n");
}

LoopbackServer::Handler serve_folder(std::string root) {
  return [root = std::move(root)](const HttpExchange& exchange) {
    std::string path = exchange.target.substr(0, exchange.target.find('?'));
    if (path == "/") path = "/index.html";
    std::ifstream in(root + path, std::ios::binary);
    if (!in || path.find("..") != std::string::npos)
      return HttpReply{404, "Not Found", {}, {"not found"}};
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string type = "application/octet-stream";
    if (path.ends_with(".html")) type = "text/html; charset=utf-8";
    if (path.ends_with(".js")) type = "text/javascript";
    if (path.ends_with(".css")) type = "text/css";
    return HttpReply{200, "OK", {{"Content-Type", type}}, {body}};
  };
}

}  // namespace orvane::testing
