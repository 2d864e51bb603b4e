// The fetch bridge's engine over libcurl. One worker thread, started by the first command, opens
// libcurl and then runs every transfer through a curl multi handle; the UI thread only queues
// commands for it and receives results through the runtime's UI dispatcher. Nothing of a request
// or a response is ever logged.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "common/result.h"
#include "runtime/http_engine.h"
#include "runtime/runtime.h"

namespace orvane::runtime {

struct CurlLibrary;
// How the engine's worker opens libcurl; when none is given, with curl_library().
using CurlOpener = std::function<const Result<const CurlLibrary*>&()>;

class CurlEngine final : public HttpEngine {
 public:
  CurlEngine(HttpEvents& events, UiDispatcher dispatch, std::string user_agent,
             CurlOpener open_library = nullptr);
  CurlEngine(const CurlEngine&) = delete;
  CurlEngine& operator=(const CurlEngine&) = delete;
  CurlEngine(CurlEngine&&) = delete;
  CurlEngine& operator=(CurlEngine&&) = delete;
  // Stops the worker; transfers still running are abandoned.
  ~CurlEngine() override;

  void start(TransferId id, HttpRequest request) override;
  void cancel(TransferId id) override;
  void set_paused(TransferId id, bool paused) override;

  static HttpEngineFactory factory(UiDispatcher dispatch, std::string user_agent);

 private:
  struct Start {
    TransferId id;
    HttpRequest request;
  };
  struct Cancel {
    TransferId id;
  };
  struct Pause {
    TransferId id;
    bool paused;
  };
  using Command = std::variant<Start, Cancel, Pause>;
  struct Worker;

  void run();  // the worker thread
  void enqueue(Command command);
  // Answers a start with the reason no transfer can run; needs mutex_ held.
  void fail_locked(const Command& command);

  CurlOpener open_library_;
  std::mutex mutex_;
  std::vector<Command> queue_;          // guarded by mutex_
  bool stopping_ = false;               // guarded by mutex_
  bool ready_ = false;                  // guarded by mutex_: the worker's multi handle exists
  std::optional<std::string> failure_;  // guarded by mutex_: why libcurl could not start
  std::unique_ptr<Worker> worker_;
  std::thread thread_;
};

}  // namespace orvane::runtime
