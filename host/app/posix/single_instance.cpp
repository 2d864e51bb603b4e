/*
 * Keeps one running copy per user by means of a Unix socket whose name only one process can bind.
 * claim either binds the name and returns the instance, or sends its arguments to the copy that
 * holds it. That exchange is a JSON array, ended by shutting the sending side, and the answer
 * "ok". serve starts a thread that takes such requests one at a time and passes them to the
 * callback on that thread, so the callback has to move to the UI thread itself.
 */
#include "app/posix/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/posix/error_text.h"

namespace orvane::app {
namespace {

constexpr std::size_t kMaxRequestBytes = 65536;
// The limit for each wait, not for a whole exchange: a peer that keeps sending pieces can take
// longer.
constexpr int kAnswerWaitMs = 5000;

struct Address {
  sockaddr_un address{};
  socklen_t length = 0;
};

// An abstract name (no file to clean up after a crash), per user: a copy of another user's
// never answers ours, and a peer of another user is not listened to anyway.
Address address_for(const std::string& name) {
  // The address starts zeroed and the name is copied from the second byte on; the leading zero
  // marks it as abstract. Such a name consists of all bytes that the length covers, so the length
  // has to be exact: "a.1000" has 6 bytes and counts as 1 + 6 after the family field.
  Address out;
  out.address.sun_family = AF_UNIX;
  const std::string path = name + "." + std::to_string(::getuid());
  const std::size_t room = sizeof(out.address.sun_path) - 1;
  const std::size_t size = std::min(path.size(), room);
  std::memcpy(out.address.sun_path + 1, path.data(), size);
  out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
  return out;
}

bool write_all(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a vanished peer into
    // an error; otherwise SIGPIPE would end the program.
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads until the peer shuts its side or `limit` bytes came; waits at most `wait_ms` for each
// piece.
bool read_all(int fd, std::string& out, std::size_t limit, int wait_ms) {
  std::array<char, 4096> buffer{};
  // Only the peer's end of stream counts as success. A timeout, an error or more than `limit`
  // bytes gives false, and `out` may then hold a partial text.
  while (out.size() <= limit) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, wait_ms);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return false;
}

// Closes its descriptor on every way out.
struct OwnedSocket {
  explicit OwnedSocket(int descriptor) : fd(descriptor) {}
  int fd;
  ~OwnedSocket() {
    if (fd >= 0) ::close(fd);
  }
  // A copy would close the same descriptor a second time.
  OwnedSocket(const OwnedSocket&) = delete;
  OwnedSocket& operator=(const OwnedSocket&) = delete;
  OwnedSocket(OwnedSocket&&) = delete;
  OwnedSocket& operator=(OwnedSocket&&) = delete;
};

Result<void> hand_over(const Address& address, const std::vector<std::string>& arguments) {
  const OwnedSocket owned{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  const int fd = owned.fd;
  if (fd < 0) return fail(std::string("cannot reach the running Orvane: ") + error_text(errno));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0)
    return fail(std::string("cannot reach the running Orvane: ") + error_text(errno));
  // Shutting the sending side marks the end of the request. Without it the other copy would go on
  // waiting for more and drop the request at its timeout.
  if (!write_all(fd, nlohmann::json(arguments).dump()) || ::shutdown(fd, SHUT_WR) != 0)
    return fail("cannot reach the running Orvane: the request was not taken");
  std::string answer;
  // read_all returns when the other side closes, which accept_loop does after its callback has
  // returned. A slow callback thus holds up the later start and can make it report no answer.
  if (!read_all(fd, answer, 16, kAnswerWaitMs) || answer != "ok")
    return fail("the running Orvane did not answer");
  return success();
}

}  // namespace

SingleInstance::~SingleInstance() {
  // The flag is set first, then the shutdown wakes the thread out of accept4. The descriptor is
  // closed after the join, so the thread cannot use a number that has been given to another file.
  stopping_ = true;
  ::shutdown(socket_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(socket_);
}

Result<SingleInstance::Claim> SingleInstance::claim(const std::string& name,
                                                    const std::vector<std::string>& arguments) {
  const Address address = address_for(name);
  // Twice: a copy that was ending when we tried to reach it leaves the name free the second time.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(std::string("cannot create a socket: ") + error_text(errno));
    // A successful bind decides who is the running copy; there is no separate check that two
    // starts could both pass.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0) {
      // From here later starts can connect. They wait in the queue until serve runs, each no
      // longer than its answer wait.
      if (::listen(fd, 8) != 0) {
        // Saved because close may change errno.
        const int error = errno;
        ::close(fd);
        return fail(std::string("cannot listen for later starts: ") + error_text(error));
      }
      return Claim{std::unique_ptr<SingleInstance>(new SingleInstance(fd))};
    }
    const int error = errno;
    ::close(fd);
    if (error != EADDRINUSE)
      return fail(std::string("cannot claim the running copy's name: ") + error_text(error));
    auto handed = hand_over(address, arguments);
    if (handed) return Claim{HandedOver{}};
    if (attempt == 1) return handed.error();
  }
  return fail("cannot claim the running copy's name");
}

void SingleInstance::serve(Deliver deliver) {
  // Set before the thread starts, since accept_loop reads it without a lock. Call serve once:
  // assigning over a running std::thread ends the program.
  deliver_ = std::move(deliver);
  thread_ = std::thread([this] { accept_loop(); });
}

void SingleInstance::accept_loop() {
  while (!stopping_) {
    const int peer = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // shut down
    }
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel supplies the peer's user id. For another user the `&&` below stops before a byte
    // is read, and the connection is closed without an answer.
    const bool same_user = ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
                           credentials.uid == ::getuid();
    std::string request;
    if (same_user && read_all(peer, request, kMaxRequestBytes, kAnswerWaitMs)) {
      // With false as the last argument, bad JSON gives a discarded value instead of an exception;
      // is_array() is then false. An empty array is valid and stands for a start without
      // arguments.
      const auto parsed = nlohmann::json::parse(request, nullptr, false);
      std::vector<std::string> arguments;
      bool valid = parsed.is_array();
      if (valid) {
        for (const auto& item : parsed) {
          if (!item.is_string()) {
            valid = false;
            break;
          }
          arguments.push_back(item.get<std::string>());
        }
      }
      if (valid) {
        // Sent before delivery, so "ok" means that a well-formed list arrived, not that its
        // arguments were understood.
        write_all(peer, "ok");
        if (deliver_) deliver_(std::move(arguments));
      }
    }
    ::close(peer);
  }
}

}  // namespace orvane::app
