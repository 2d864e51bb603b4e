// The fetch bridge's engine on Windows, over WinHTTP in its asynchronous mode. WinHTTP runs the
// transfers on its own threads and calls back there; the callback only copies what it was given
// and hands it to the UI thread through the runtime's UI dispatcher, where the engine takes the
// next step. So the engine's state lives on the UI thread, and no call of it waits on the network.
// Redirects, cookies and authentication are left to the bridge and the page, as with libcurl:
// WinHTTP follows nothing and answers no challenge by itself. Nothing of a request or a response
// is ever logged. A transfer's states, and who owns what while it runs: transfer.h.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "runtime/http_engine.h"
#include "runtime/runtime.h"

namespace orvane::runtime {

struct WinHttpSettings {
  std::string user_agent;
  // The system's proxy settings (automatic detection included), or none: tests reach their
  // loopback servers directly.
  bool system_proxy = true;
};

class WinHttpEngine final : public HttpEngine {
 public:
  // UI thread. The WinHTTP session is opened by the first transfer, not here.
  WinHttpEngine(HttpEvents& events, UiDispatcher dispatch, WinHttpSettings settings);
  WinHttpEngine(const WinHttpEngine&) = delete;
  WinHttpEngine& operator=(const WinHttpEngine&) = delete;
  WinHttpEngine(WinHttpEngine&&) = delete;
  WinHttpEngine& operator=(WinHttpEngine&&) = delete;
  // Abandons the transfers still running and returns once WinHTTP has let go of them all, so
  // no callback outlives the engine.
  ~WinHttpEngine() override;

  void start(TransferId id, HttpRequest request) override;
  void cancel(TransferId id) override;
  void set_paused(TransferId id, bool paused) override;

  static HttpEngineFactory factory(UiDispatcher dispatch, WinHttpSettings settings);

  // What WinHTTP's callback hands over to the UI thread; public for the callback only.
  struct Shared;
  struct Context;
  struct Step;

 private:
  struct Transfer;

  void on_step(TransferId id, Step step);
  // The next read of the body, unless the bridge paused the transfer.
  void read_more(TransferId id);
  // Closes the transfer's handles, then tells the bridge how it ended.
  void finish(TransferId id, std::optional<std::string> error);
  // Answers a transfer that never reached WinHTTP, on a later turn of the UI thread as every
  // other answer.
  void refuse(TransferId id, std::string error);
  Result<void> open_session();

  struct HandleCloser {
    void operator()(void* handle) const;
  };
  using Handle = std::unique_ptr<void, HandleCloser>;

  HttpEvents& events_;
  WinHttpSettings settings_;
  std::shared_ptr<Shared> shared_;
  Handle session_;
  std::optional<std::string> session_failure_;  // why no session could be opened
  std::map<TransferId, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace orvane::runtime
