// The network half of the HTTP fetch bridge. The bridge decides what may be sent; an engine only
// sends it. The engine works off the UI thread and reports back on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ipc.h"

namespace orvane::runtime {

struct Header {
  std::string name;
  std::string value;
  friend bool operator==(const Header&, const Header&) = default;
};

struct HttpRequest {
  std::string method;
  std::string url;  // already checked against the fetch scope and serialised by us
  std::vector<Header> headers;
  std::optional<Bytes> body;
};

struct HttpResponseHead {
  int status = 0;
  std::string status_text;
  std::vector<Header> headers;  // in the order received, names as received
};

using TransferId = std::uint64_t;

// Called on the UI thread. After on_end, or after the bridge cancelled a transfer, no further
// call names that transfer (events already on their way are for the bridge to ignore).
class HttpEvents {
 public:
  HttpEvents() = default;
  HttpEvents(const HttpEvents&) = delete;
  HttpEvents& operator=(const HttpEvents&) = delete;
  HttpEvents(HttpEvents&&) = delete;
  HttpEvents& operator=(HttpEvents&&) = delete;
  virtual ~HttpEvents() = default;

  virtual void on_head(TransferId id, HttpResponseHead head) = 0;
  virtual void on_data(TransferId id, Bytes data) = 0;
  // `error` is the transport's own text when the transfer failed.
  virtual void on_end(TransferId id, std::optional<std::string> error) = 0;
};

// Called on the UI thread; none of these blocks on the network.
class HttpEngine {
 public:
  HttpEngine() = default;
  HttpEngine(const HttpEngine&) = delete;
  HttpEngine& operator=(const HttpEngine&) = delete;
  HttpEngine(HttpEngine&&) = delete;
  HttpEngine& operator=(HttpEngine&&) = delete;
  virtual ~HttpEngine() = default;

  virtual void start(TransferId id, HttpRequest request) = 0;
  virtual void cancel(TransferId id) = 0;
  // Stops reading the response while the page has not caught up with what arrived.
  virtual void set_paused(TransferId id, bool paused) = 0;
};

using HttpEngineFactory = std::function<std::unique_ptr<HttpEngine>(HttpEvents& events)>;

}  // namespace orvane::runtime
