// One running copy per user. The first start listens on an abstract Unix socket named for the
// product and the user; a later start finds it taken, hands its arguments to the first copy and
// ends. Only a peer of the same user is listened to.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "common/result.h"

namespace orvane::app {

class SingleInstance {
 public:
  using Deliver = std::function<void(std::vector<std::string> arguments)>;

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  SingleInstance(SingleInstance&&) = delete;
  SingleInstance& operator=(SingleInstance&&) = delete;

  // Marks that the request went to the copy that is already running.
  struct HandedOver {};
  using Claim = std::variant<std::unique_ptr<SingleInstance>, HandedOver>;

  // Becomes the running copy, or hands `arguments` to the one that is. Fails when neither
  // can be done (the running copy does not answer, the socket cannot be made).
  static Result<Claim> claim(const std::string& name, const std::vector<std::string>& arguments);

  // Accepts later starts on a thread of its own; `deliver` is called on that thread with each
  // one's arguments (hand them to the UI thread from there).
  void serve(Deliver deliver);

 private:
  explicit SingleInstance(int socket) : socket_(socket) {}
  void accept_loop();

  int socket_;
  Deliver deliver_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace orvane::app
