// What the WinHTTP engine's tests share: this thread as the UI thread (the real UI task queue and
// its message loop, as in the program), a recorder of what the engine tells the bridge, and a
// valve that holds a loopback reply between its pieces.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/http_engine.h"
#include "runtime/windows/ui_task_queue.h"
#include "runtime/winhttp/winhttp_engine.h"

namespace orvane::runtime {

// Headers as a failing expectation shows them.
void PrintTo(const Header& header, std::ostream* out);

}  // namespace orvane::runtime

namespace orvane::testing {

inline constexpr auto kPatience = std::chrono::seconds(20);

// The UI thread: the engine's results arrive through the task queue's window.
class UiThread {
 public:
  UiThread();

  [[nodiscard]] runtime::UiDispatcher dispatcher() const { return queue_->dispatcher(); }

  // Turns the message loop until `done` holds; false when the patience runs out first.
  bool run_until(const std::function<bool()>& done);

  // Delivers what is waiting for this thread now, without waiting for more.
  static void drain();

 private:
  std::unique_ptr<runtime::windows::UiTaskQueue> queue_;
};

struct Outcome {
  std::optional<runtime::HttpResponseHead> head;
  std::string body;
  std::vector<std::string> pieces;  // what each on_data carried
  bool ended = false;
  std::optional<std::string> error;
  bool off_the_ui_thread = false;
};

struct RecordingEvents final : runtime::HttpEvents {
  void on_head(runtime::TransferId id, runtime::HttpResponseHead head) override {
    note(id).head = std::move(head);
    if (after_head) after_head(id);
  }
  void on_data(runtime::TransferId id, runtime::Bytes data) override {
    note(id).body.append(data.begin(), data.end());
    note(id).pieces.emplace_back(data.begin(), data.end());
    if (after_data) after_data(id);
  }
  void on_end(runtime::TransferId id, std::optional<std::string> error) override {
    note(id).ended = true;
    note(id).error = std::move(error);
  }
  Outcome& note(runtime::TransferId id) {
    Outcome& outcome = seen[id];
    if (GetCurrentThreadId() != ui_thread) outcome.off_the_ui_thread = true;
    return outcome;
  }
  [[nodiscard]] bool ended(runtime::TransferId id) const {
    auto it = seen.find(id);
    return it != seen.end() && it->second.ended;
  }

  DWORD ui_thread = GetCurrentThreadId();
  std::map<runtime::TransferId, Outcome> seen;
  std::function<void(runtime::TransferId)> after_head;
  std::function<void(runtime::TransferId)> after_data;
};

runtime::WinHttpSettings loopback_settings();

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
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // For HttpReply::before_piece: every piece after the first waits for the valve.
  std::function<void(std::size_t)> hold_after_first();

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

}  // namespace orvane::testing
