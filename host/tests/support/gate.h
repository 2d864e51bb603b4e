// Holds a loopback server's reply (or a piece of it) until the test lets it go.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvane::testing {

class Gate {
 public:
  void open() {
    const std::lock_guard lock(mutex_);
    opened_ = true;
    changed_.notify_all();
  }
  // Waits on the server's thread; gives up after `wait`, so a failing test cannot hang a server.
  void wait(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [this] { return opened_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool opened_ = false;
};

}  // namespace orvane::testing
