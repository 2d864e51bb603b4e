// The HTTP fetch bridge: lets permitted pages send HTTP requests from the host, to addresses
// inside the fetch scope only. Every address is checked before anything is sent, including
// the targets of redirects, so a request outside the scope never leaves the host.
//
// Commands (a request id is "rid"):
//   http_fetch {method, url, headers: [[name, value]...], body: [bytes] | null} -> rid
//   http_fetch_send {rid} -> {status, statusText, url, headers, rid}
//   http_fetch_read_body {rid} -> bytes; the last byte is 1 at the end of the body, else 0
//   http_fetch_cancel {rid}, http_fetch_cancel_body {rid} -> null
//
// Thread rule: UI thread; the engine does the network work elsewhere.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/http_engine.h"
#include "runtime/ipc.h"
#include "runtime/url.h"

namespace orvane::runtime {

class Runtime;

class FetchBridge final : private HttpEvents {
 public:
  FetchBridge(std::vector<UrlPattern> scope, const HttpEngineFactory& make_engine);
  FetchBridge(const FetchBridge&) = delete;
  FetchBridge& operator=(const FetchBridge&) = delete;
  FetchBridge(FetchBridge&&) = delete;
  FetchBridge& operator=(FetchBridge&&) = delete;
  ~FetchBridge() override;

  // Registers the five commands and forgets a page's requests when the page goes away.
  void install(Runtime& runtime);

  [[nodiscard]] std::size_t open_requests() const { return requests_.size(); }
  [[nodiscard]] std::size_t open_requests(PageId page) const;

 private:
  // One request of one page, from http_fetch until it is answered to its end or dropped. Its
  // phase follows from `sent`, `responded` and `ended`:
  //
  //   created    !sent. Nothing on the network yet.
  //              http_fetch_send -> sending (the reply waits in pending_send).
  //   sending    sent, !responded. A transfer runs. A redirect with a Location ends it and
  //              starts the next one (a new TransferId, `redirects` counts them), still sending.
  //              on_head -> receiving, answering pending_send with the head. on_end with no
  //              head -> dropped, the send fails with the transport's text.
  //   receiving  responded, !ended. Body pieces queue in `chunks` (`buffered` bytes); above
  //              kHighWater the transfer is `paused` until reads bring it to kLowWater. At most
  //              one http_fetch_read_body waits (pending_read), answered by the next piece.
  //              `bodiless` answers (HEAD, 204, 304, ...) keep no pieces. on_end -> ended.
  //   ended      responded, ended. `error` holds the transfer's failure, if any. Reads take the
  //              queued pieces; the read after the last one gets the end (or the error) and the
  //              request is erased. A bodiless request is erased at on_end; a page at its cap
  //              may lose its oldest ended request that no read waits on (release_unread).
  //
  // From any phase, http_fetch_cancel(_body) or the page going away drops the request (drop):
  // a running transfer is cancelled and a waiting send or read fails with "Request cancelled".
  // Hence: pending_send only while sending, pending_read only once responded, paused only
  // before the end, and transfers_ holds only each request's current transfer.
  struct Request {
    PageId page = 0;
    Url url;
    HttpRequest http;
    bool sent = false;
    bool responded = false;
    bool bodiless = false;
    TransferId transfer = 0;
    int redirects = 0;
    std::optional<Reply> pending_send;
    std::optional<Reply> pending_read;
    std::deque<Bytes> chunks;
    std::size_t buffered = 0;
    bool paused = false;
    bool ended = false;
    std::optional<std::string> error;
  };
  using RequestMap = std::map<std::uint64_t, Request>;

  CommandResult create(const Invocation& call);
  void send(const Invocation& call, Reply reply);
  void read_body(const Invocation& call, Reply reply);
  CommandResult cancel(const Invocation& call);

  // The caller's own request named by the "rid" argument.
  Result<RequestMap::iterator> find(const Invocation& call);
  void start_transfer(RequestMap::iterator it);
  void follow_redirect(RequestMap::iterator it, const HttpResponseHead& head);
  void answer_read(RequestMap::iterator it);
  void drop(RequestMap::iterator it, const std::string& why);
  void forget_page(PageId page);
  // Makes room for one request of a page at its cap by dropping a finished, unread response.
  void release_unread(PageId page);
  RequestMap::iterator by_transfer(TransferId id);

  void on_head(TransferId id, HttpResponseHead head) override;
  void on_data(TransferId id, Bytes data) override;
  void on_end(TransferId id, std::optional<std::string> error) override;

  std::vector<UrlPattern> scope_;
  std::unique_ptr<HttpEngine> engine_;
  RequestMap requests_;
  std::map<TransferId, std::uint64_t> transfers_;
  std::uint64_t next_request_ = 1;
  TransferId next_transfer_ = 1;
};

}  // namespace orvane::runtime
