/*
 * Runs HTTP transfers through libcurl on one worker thread, while callers only append commands to
 * a queue guarded by mutex_. enqueue starts the thread with the first command and later wakes it;
 * run opens the library, then loops: take the queued commands, let libcurl work, report what has
 * finished, sleep in multi_poll. libcurl calls on_header and on_body on the worker, and these,
 * like finish_done, hand their results to the dispatcher through post. The library table and the
 * multi handle are set before ready_ becomes true under the mutex, which is what lets other
 * threads use them for a wakeup.
 */
#include "runtime/curl/curl_engine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <mutex>

#include "runtime/curl/curl_library.h"

namespace orvane::runtime {
namespace {

// Each deleter carries the function table because libcurl's functions are known only at run time;
// the table must outlive the handles freed through it.
struct EasyDeleter {
  const CurlLibrary* curl;
  void operator()(CURL* easy) const { curl->easy_cleanup(easy); }
};
struct MultiDeleter {
  const CurlLibrary* curl;
  void operator()(CURLM* multi) const { curl->multi_cleanup(multi); }
};
struct ListDeleter {
  const CurlLibrary* curl;
  void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

// For blank text the forward search stops at the end and the backward one at the start, so the
// result is empty; " text/html\r\n" gives "text/html".
std::string trim(std::string_view text) {
  const auto not_space = [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
  const auto* const begin = std::find_if(text.begin(), text.end(), not_space);
  const auto* const end = std::find_if(text.rbegin(), text.rend(), not_space).base();
  return begin < end ? std::string(begin, end) : std::string();
}

bool has_header(const std::vector<Header>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const Header& header) {
    return header.name.size() == name.size() &&
           std::equal(name.begin(), name.end(), header.name.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  });
}

}  // namespace

// Everything the worker thread owns. Only the worker touches it after construction.
struct CurlEngine::Worker {
  // libcurl holds this struct's address as callback data, so it lives on the heap and stays put
  // while its easy handle is in the multi handle.
  struct Transfer {
    Worker* worker = nullptr;
    TransferId id = 0;
    EasyPtr easy;
    ListPtr headers;
    std::array<char, CURL_ERROR_SIZE> error{};
    HttpResponseHead head;
    bool head_sent = false;
  };

  Worker(HttpEvents& events, UiDispatcher dispatch, std::string user_agent)
      : events(&events), dispatch(std::move(dispatch)), user_agent(std::move(user_agent)) {}

  // Results cross to the UI thread tagged with the engine's life token: once the engine is
  // gone, results still queued there are dropped instead of reaching a destroyed bridge.
  template <class Fn>
  void post(Fn&& fn) {
    // The lambda copies the events pointer and holds only a weak token, so it does not touch this
    // Worker, which may be destroyed before the dispatcher runs it.
    dispatch(
        [alive = std::weak_ptr<int>(alive), events = events, fn = std::forward<Fn>(fn)]() mutable {
          if (alive.lock()) fn(*events);
        });
  }

  // libcurl calls this once for each header line, without a terminating zero. A status line resets
  // the head, a blank line completes it and other lines add a header; header lines after the head
  // was sent, such as trailers, are not added.
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
      // A new status line: an interim response or the final one; either way start afresh.
      transfer->head = HttpResponseHead{};
      const std::size_t space = line.find(' ');
      const std::string rest =
          space == std::string_view::npos ? std::string() : trim(line.substr(space + 1));
      // from_chars stops at the first non-digit: "HTTP/1.1 404 Not Found" leaves "404 Not Found"
      // here, giving status 404 and text "Not Found". An HTTP/2 line carries no text, so
      // status_text ends up empty.
      std::from_chars(rest.data(), rest.data() + rest.size(), transfer->head.status);
      const std::size_t text = rest.find(' ');
      transfer->head.status_text =
          text == std::string::npos ? std::string() : trim(std::string_view(rest).substr(text + 1));
    } else if (trim(line).empty()) {
      const int status = transfer->head.status;
      // Interim responses are held back: a 103 followed by a 200 posts only the 200. 101 is let
      // through, as no other head follows it.
      if (!transfer->head_sent && (status >= 200 || status == 101)) {
        transfer->head_sent = true;
        transfer->worker->post(
            [id = transfer->id, head = transfer->head](HttpEvents& events) mutable {
              events.on_head(id, std::move(head));
            });
      }
    } else if (!transfer->head_sent) {
      const std::size_t colon = line.find(':');
      if (colon != std::string_view::npos) {
        transfer->head.headers.push_back(
            {trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
      }
    }
    // Any other count makes libcurl abort the transfer.
    return length;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // libcurl's buffer is valid only during the callback, so the bytes are copied before they
    // cross threads.
    Bytes piece(reinterpret_cast<const std::uint8_t*>(data),
                reinterpret_cast<const std::uint8_t*>(data) + length);
    transfer->worker->post(
        [id = transfer->id, piece = std::move(piece)](HttpEvents& events) mutable {
          events.on_data(id, std::move(piece));
        });
    return length;
  }

  void start(TransferId id, HttpRequest request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->worker = this;
    transfer->id = id;
    transfer->easy = EasyPtr(curl->easy_init(), EasyDeleter{curl});
    CURL* easy = transfer->easy.get();
    if (easy == nullptr) {
      post([id](HttpEvents& events) {
        events.on_end(id, std::string("cannot start an HTTP transfer"));
      });
      return;
    }
    curl_slist* list = nullptr;
    const auto append = [&](const std::string& line) {
      // slist_append returns null on failure and leaves the old list intact, so the old pointer is
      // kept and still freed.
      if (curl_slist* grown = curl->slist_append(list, line.c_str())) list = grown;
    };
    for (const Header& header : request.headers) append(header.name + ": " + header.value);
    append("Expect:");  // no 100-continue round trip
    // libcurl would otherwise label every body as a form.
    if (request.body && !has_header(request.headers, "content-type")) append("Content-Type:");
    transfer->headers = ListPtr(list, ListDeleter{curl});

    // libcurl copies string options, so request may die when start returns; the header list and
    // the error buffer are not copied and therefore live in the Transfer.
    curl->easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The bridge checks every redirect itself.
    curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl->easy_setopt(easy, CURLOPT_USERAGENT, user_agent.c_str());
    curl->easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers.get());
    curl->easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error.data());
    curl->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Worker::on_header);
    curl->easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::on_body);
    curl->easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl->easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    if (request.method == "HEAD") {
      curl->easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET") {
      curl->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.body || request.method == "POST") {
      const Bytes& body = request.body ? *request.body : Bytes{};
      // The size must be set before COPYPOSTFIELDS, which copies that many bytes; without it
      // libcurl would measure the data as a C string and stop at the first zero byte.
      curl->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl->easy_setopt(easy, CURLOPT_COPYPOSTFIELDS,
                        body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
    }
    if (curl->multi_add_handle(multi.get(), easy) != CURLM_OK) {
      post([id](HttpEvents& events) {
        events.on_end(id, std::string("cannot start an HTTP transfer"));
      });
      return;
    }
    transfers.emplace(id, std::move(transfer));
  }

  // An unknown id, such as that of a transfer that has just finished, is ignored. Results posted
  // earlier may still arrive, so the receiver has to filter by id.
  void cancel(TransferId id) {
    auto it = transfers.find(id);
    if (it == transfers.end()) return;
    // The easy handle has to leave the multi handle before erase cleans it up.
    curl->multi_remove_handle(multi.get(), it->second->easy.get());
    transfers.erase(it);
  }

  // Resuming can make libcurl call on_body before easy_pause returns; on_body only posts, so the
  // iterator stays valid.
  void pause(TransferId id, bool paused) {
    auto it = transfers.find(id);
    if (it != transfers.end())
      curl->easy_pause(it->second->easy.get(), paused ? CURLPAUSE_RECV : CURLPAUSE_CONT);
  }

  void finish_done() {
    int left = 0;
    while (CURLMsg* message = curl->multi_info_read(multi.get(), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      curl->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      if (transfer == nullptr) continue;
      std::optional<std::string> error;
      // An HTTP status such as 404 still counts as CURLE_OK; only a failed transfer gets an error
      // text.
      if (message->data.result != CURLE_OK) {
        error = transfer->error[0] != '\0' ? std::string(transfer->error.data())
                                           : std::string(curl->easy_strerror(message->data.result));
      }
      // The id and the error text are copied out before cancel, which destroys the Transfer and
      // invalidates message.
      const TransferId id = transfer->id;
      post([id, error = std::move(error)](HttpEvents& events) mutable {
        events.on_end(id, std::move(error));
      });
      cancel(id);
    }
  }

  HttpEvents* events;
  UiDispatcher dispatch;
  std::string user_agent;
  const CurlLibrary* curl = nullptr;  // set by the worker thread once it has opened libcurl
  MultiPtr multi{nullptr, MultiDeleter{nullptr}};
  std::map<TransferId, std::unique_ptr<Transfer>> transfers;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

CurlEngine::CurlEngine(HttpEvents& events, UiDispatcher dispatch, std::string user_agent,
                       CurlOpener open_library)
    : open_library_(std::move(open_library)),
      worker_(std::make_unique<Worker>(events, std::move(dispatch), std::move(user_agent))) {}

// If libcurl is not open yet there is nothing to wake: the worker sees stopping_ on its first
// pass. join waits for the thread to end, so worker_ is no longer in use when the members are
// destroyed.
CurlEngine::~CurlEngine() {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    wake = ready_;
  }
  if (wake) worker_->curl->multi_wakeup(worker_->multi.get());
  if (thread_.joinable()) thread_.join();
}

void CurlEngine::run() {
  Worker& worker = *worker_;
  const Result<const CurlLibrary*>& library = open_library_ ? open_library_() : curl_library();
  if (library) {
    worker.curl = library.value();
    worker.multi = MultiPtr(worker.curl->multi_init(), MultiDeleter{worker.curl});
  }
  {
    const std::lock_guard lock(mutex_);
    // On failure the queued starts are answered here and later ones by enqueue, under the same
    // mutex, so none is missed or answered twice. The thread ends but stays joinable, which keeps
    // enqueue from starting another.
    if (!library || !worker.multi) {
      failure_ = library ? "cannot start an HTTP transfer" : library.error().message;
      for (const Command& command : queue_) fail_locked(command);
      queue_.clear();
      return;
    }
    ready_ = true;
  }
  while (true) {
    std::vector<Command> commands;
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) break;
      // Swapping keeps the lock short and the order intact, so a cancel queued after its start
      // finds the transfer.
      commands.swap(queue_);
    }
    for (Command& command : commands) {
      if (auto* start = std::get_if<Start>(&command))
        worker.start(start->id, std::move(start->request));
      if (auto* stop = std::get_if<Cancel>(&command)) worker.cancel(stop->id);
      if (auto* pause = std::get_if<Pause>(&command)) worker.pause(pause->id, pause->paused);
    }
    int running = 0;
    worker.curl->multi_perform(worker.multi.get(), &running);
    worker.finish_done();
    // Sleeps until there is network activity, a wakeup arrives or a second has passed. libcurl
    // remembers a wakeup sent before the poll, so a command queued since the swap does not wait.
    worker.curl->multi_poll(worker.multi.get(), nullptr, 0, 1000, nullptr);
  }
  for (auto& [id, transfer] : worker.transfers)
    worker.curl->multi_remove_handle(worker.multi.get(), transfer->easy.get());
  worker.transfers.clear();
}

// Cancel and pause get no answer. post is called with mutex_ held, so the dispatcher must queue
// the call rather than run it at once: a callback that entered enqueue would lock mutex_ again.
void CurlEngine::fail_locked(const Command& command) {
  if (const auto* start = std::get_if<Start>(&command)) {
    worker_->post([id = start->id, error = *failure_](HttpEvents& events) mutable {
      events.on_end(id, std::move(error));
    });
  }
}

void CurlEngine::enqueue(Command command) {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    if (failure_) {
      fail_locked(command);
      return;
    }
    queue_.push_back(std::move(command));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake = ready_;
  }
  if (wake) worker_->curl->multi_wakeup(worker_->multi.get());
}

void CurlEngine::start(TransferId id, HttpRequest request) {
  enqueue(Start{id, std::move(request)});
}
void CurlEngine::cancel(TransferId id) {
  enqueue(Cancel{id});
}
void CurlEngine::set_paused(TransferId id, bool paused) {
  enqueue(Pause{id, paused});
}

HttpEngineFactory CurlEngine::factory(UiDispatcher dispatch, std::string user_agent) {
  return [dispatch = std::move(dispatch), user_agent = std::move(user_agent)](HttpEvents& events) {
    return std::make_unique<CurlEngine>(events, dispatch, user_agent);
  };
}

}  // namespace orvane::runtime
