// The tests' loopback HTTP server (support/loopback_server.h) on Winsock, for the WinHTTP
// engine's tests under Wine. Same behaviour as the POSIX one: 127.0.0.1 only, one thread per
// connection, every connection closed after its response.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "support/loopback_server.h"

namespace orvane::testing {
namespace {

// Winsock is started once for the test program and left running until it ends.
void start_winsock() {
  // The static is initialised once even when several threads arrive together. A failed start is
  // remembered too: later calls throw again without retrying.
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup");
}

// The header keeps sockets in an int. Windows hands out socket handles that fit in 32 bits
// (they stay valid across 32- and 64-bit processes), so nothing is lost.
SOCKET as_socket(int handle) {
  // Going through unsigned int stops sign extension. A handle of 0x80000004 is a negative int;
  // cast straight to a 64-bit SOCKET it would become 0xFFFFFFFF80000004.
  return static_cast<SOCKET>(static_cast<unsigned int>(handle));
}
int as_int(SOCKET handle) {
  return static_cast<int>(static_cast<unsigned int>(handle));
}

// send may take only part of the data, so the rest is offered again until nothing is left. False
// means the connection can no longer be written to.
bool send_all(SOCKET socket, std::string_view data) {
  while (!data.empty()) {
    const int sent = ::send(socket, data.data(), static_cast<int>(data.size()), 0);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Waits up to `milliseconds` for the socket to have something to read (or a connection).
bool readable(SOCKET socket, int milliseconds) {
  WSAPOLLFD waiting{socket, POLLRDNORM, 0};
  // A hang-up or socket error also counts as readable; the recv or accept that follows then
  // reports it. A timeout gives 0 and a failed poll a negative number, both false.
  return WSAPoll(&waiting, 1, milliseconds) > 0;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Names match without regard to case and the first match wins. A missing header and an empty one
// both give "".
std::string HttpExchange::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (lower(key) == lower(std::string(name))) return value;
  }
  return "";
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  start_winsock();
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, so several servers can run side by side; getsockname
  // below reads back which one it was.
  address.sin_port = 0;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 64) != 0) {
    ::closesocket(listener);
    throw std::runtime_error("bind");
  }
  int length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  listener_ = as_int(listener);
  // Started last, because accept_loop reads listener_. The socket is already listening, so a
  // client may connect as soon as the constructor returns.
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  // The order matters. Once the acceptor is joined no new connection threads can appear, so the
  // list is final. It is swapped out under the lock but joined without it, since serve takes the
  // same mutex to record its exchange and would otherwise deadlock.
  stopping_ = true;
  acceptor_.join();
  ::closesocket(as_socket(listener_));
  std::vector<std::thread> connections;
  {
    const std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) connection.join();
}

std::vector<HttpExchange> LoopbackServer::exchanges() const {
  const std::lock_guard lock(mutex_);
  return exchanges_;
}

void LoopbackServer::accept_loop() {
  const SOCKET listener = as_socket(listener_);
  while (!stopping_) {
    // The short wait is what lets the loop notice stopping_; a blocking accept would keep the
    // destructor waiting for a client.
    if (!readable(listener, 50)) continue;
    const SOCKET connection = ::accept(listener, nullptr, nullptr);
    if (connection == INVALID_SOCKET) continue;
    // Held until the new thread is in the list. Finished threads stay there until the destructor
    // joins them.
    const std::lock_guard lock(mutex_);
    connections_.emplace_back([this, connection] {
      serve(as_int(connection));
      ::shutdown(connection, SD_SEND);
      ::closesocket(connection);
    });
  }
}

void LoopbackServer::serve(int handle) {
  const SOCKET connection = as_socket(handle);
  std::string data;
  std::array<char, 4096> buffer{};
  std::size_t head_end = std::string::npos;
  const auto receive = [&] {
    // The flag is checked before a wait, not during it, so a silent client can hold up the
    // destructor for about two seconds.
    if (stopping_ || !readable(connection, 2000)) return false;
    const int got = ::recv(connection, buffer.data(), static_cast<int>(buffer.size()), 0);
    if (got <= 0) return false;
    data.append(buffer.data(), static_cast<std::size_t>(got));
    return true;
  };
  // The head may arrive in several reads, so the whole buffer is searched again after each one. A
  // client that leaves before the blank line gets no reply and is not counted.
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
    // getline splits at the line feed and leaves the carriage return behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    // For a value of spaces only, the search gives npos and the erase empties the string.
    value.erase(0, value.find_first_not_of(' '));
    exchange.headers.emplace_back(line.substr(0, colon), value);
  }
  const std::string length_text = exchange.header("content-length");
  const std::size_t length = length_text.empty() ? 0 : std::stoul(length_text);
  // The 4 is the blank line's "\r\n\r\n". With head_end at 60 and a length of 2, the body is bytes
  // 64 and 65, so reading goes on until 66 bytes are there. Without a Content-Length the body is
  // empty.
  while (data.size() < head_end + 4 + length) {
    if (!receive()) return;
  }
  exchange.body = data.substr(head_end + 4, length);
  // Counted and recorded before the reply goes out, so a client that has its response can already
  // find its request here.
  ++requests_;
  {
    const std::lock_guard lock(mutex_);
    exchanges_.push_back(exchange);
  }

  // Runs on the connection's own thread without the mutex, so handlers may run at the same time
  // for different connections.
  const HttpReply reply = handler_(exchange);
  std::string out =
      "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\nConnection: close\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  // No piece or a single one is sent with Content-Length; two or more go out chunked, one chunk
  // per piece.
  const bool chunked = reply.pieces.size() > 1;
  if (chunked) {
    out += "Transfer-Encoding: chunked\r\n\r\n";
  } else {
    out += "Content-Length: " + std::to_string(reply.pieces.empty() ? 0 : reply.pieces[0].size()) +
           "\r\n\r\n";
    // A HEAD reply still states the length the body would have had, but carries no body.
    if (!reply.pieces.empty() && exchange.method != "HEAD") out += reply.pieces[0];
  }
  if (!send_all(connection, out) || !chunked) return;
  for (std::size_t i = 0; i < reply.pieces.size(); ++i) {
    const std::string& piece = reply.pieces[i];
    std::this_thread::sleep_for(reply.gap);
    // The hook may block this thread, and the destructor joins it, so a held hook has to be
    // released before the server is destroyed.
    if (reply.before_piece) reply.before_piece(i);
    std::ostringstream chunk;
    // Chunk sizes are hexadecimal: a piece of 26 bytes starts with "1a".
    chunk << std::hex << piece.size() << "\r\n" << piece << "\r\n";
    if (stopping_ || !send_all(connection, chunk.str())) return;
  }
  // The zero-sized chunk ends the body. The early returns above skip it, so the client sees a
  // response cut short.
  send_all(connection, "0\r\n\r\n");
}

}  // namespace orvane::testing
