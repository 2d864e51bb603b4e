#include "runtime/fetch_bridge.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "runtime/runtime.h"

namespace orvane::runtime {
namespace {

// Per page: one page's leaks or floods must not cost the other window its requests.
constexpr std::size_t kMaxOpenRequests = 256;
constexpr std::size_t kMaxBodyBytes = std::size_t{16} << 20U;
constexpr std::size_t kMaxHeaders = 256;
constexpr std::size_t kMaxHeaderBytes = 8192;
constexpr std::size_t kMaxMethodLength = 32;
// Reading stops above the high-water mark until the page has read below the low one.
constexpr std::size_t kHighWater = std::size_t{1} << 20U;
// Two marks instead of one keep the transfer from being paused and resumed at every read: it stops
// above 1048576 buffered bytes and goes on at 524288 or fewer.
constexpr std::size_t kLowWater = std::size_t{512} << 10U;
constexpr std::size_t kMaxChunk = std::size_t{1} << 20U;
constexpr int kMaxRedirects = 20;

constexpr std::string_view kCancelled = "Request cancelled";

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Accepts the characters HTTP allows in a token. Colons, spaces and line breaks are refused, so a
// method or header name cannot end early in the request.
bool is_token(std::string_view text) {
  constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           kExtra.find(c) != std::string_view::npos;
  });
}

// Headers that describe the connection or the message framing are the transport's to write;
// a page that could set them could split or smuggle requests.
bool is_transport_header(std::string_view name) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "host",    "content-length", "transfer-encoding", "connection", "keep-alive", "upgrade", "te",
      "trailer", "expect"};
  // The entries of kNames must be lower case, since only the page's name is lowered.
  const std::string lowered = lower(name);
  return std::find(kNames.begin(), kNames.end(), lowered) != kNames.end();
}

bool has_no_body(int status) {
  return status == 101 || status == 103 || status == 204 || status == 205 || status == 304;
}

Result<std::string> read_method(const Args& args) {
  auto method = args.string("method");
  if (!method) return method.error();
  if (method->size() > kMaxMethodLength || !is_token(*method))
    return args.fault("method", "not an HTTP method");
  // As fetch does: the six common methods are matched without regard to case.
  static constexpr std::array<std::string_view, 6> kNormalised = {"DELETE",  "GET",  "HEAD",
                                                                  "OPTIONS", "POST", "PUT"};
  std::string upper = *method;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (upper == "CONNECT" || upper == "TRACE" || upper == "TRACK")
    return args.fault("method", upper + " is not allowed");
  if (std::find(kNormalised.begin(), kNormalised.end(), upper) != kNormalised.end()) return upper;
  return method;
}

Result<std::vector<Header>> read_headers(const Args& args) {
  auto member = args.find("headers");
  if (!member) return member.error();
  std::vector<Header> headers;
  if (*member == nullptr || (*member)->is_null()) return headers;
  const Json& list = **member;
  if (!list.is_array())
    return args.fault("headers",
                      "expected a list of [name, value] pairs, found " + describe_json_type(list));
  if (list.size() > kMaxHeaders) return args.fault("headers", "more than 256 headers");
  for (const Json& pair : list) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      return args.fault("headers", "expected a list of [name, value] pairs");
    }
    Header header{pair[0].get<std::string>(), pair[1].get<std::string>()};
    if (!is_token(header.name)) return args.fault("headers", "a header name is not a valid token");
    // A line break would start a new header line, and a zero byte would cut the text short where
    // the engine uses c_str(). The length 3 is given because the literal would otherwise end at
    // its zero byte.
    if (header.value.size() > kMaxHeaderBytes ||
        header.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return args.fault("headers", "the value of header " + header.name +
                                       " contains a line break or is too long");
    }
    if (is_transport_header(header.name))
      return args.fault("headers", "header " + header.name + " is set by the host");
    headers.push_back(std::move(header));
  }
  return headers;
}

// No body and an empty one differ: a missing or null member gives nullopt, while [] gives an empty
// body that is still sent. method has to be normalised already, as it is compared exactly.
Result<std::optional<Bytes>> read_request_body(const Args& args, std::string_view method) {
  auto member = args.find("body");
  if (!member) return member.error();
  if (*member == nullptr || (*member)->is_null()) return std::optional<Bytes>{};
  const Json& list = **member;
  if (!list.is_array())
    return args.fault("body", "expected a list of bytes, found " + describe_json_type(list));
  if (list.size() > kMaxBodyBytes) return args.fault("body", "longer than 16777216 bytes");
  if (method == "GET" || method == "HEAD")
    return args.fault("body", "a " + std::string(method) + " request cannot have one");
  Bytes body;
  body.reserve(list.size());
  for (const Json& byte : list) {
    // Integers too large for int64_t come out negative and fail the first comparison:
    // 18446744073709551615 becomes -1.
    if (!byte.is_number_integer() || byte.get<std::int64_t>() < 0 ||
        byte.get<std::int64_t>() > 255) {
      return args.fault("body", "expected a list of bytes (integers 0 to 255)");
    }
    body.push_back(static_cast<std::uint8_t>(byte.get<std::int64_t>()));
  }
  return std::optional<Bytes>{std::move(body)};
}

bool in_scope(const std::vector<UrlPattern>& scope, const Url& url) {
  return std::any_of(scope.begin(), scope.end(),
                     [&](const UrlPattern& pattern) { return pattern.matches(url); });
}

// Headers go out as a list of pairs, not an object, so repeated names such as Set-Cookie all
// survive.
Json head_to_json(const HttpResponseHead& head, const std::string& url, std::uint64_t rid) {
  Json headers = Json::array();
  for (const Header& header : head.headers)
    headers.push_back(Json::array({header.name, header.value}));
  return Json{{"status", head.status},
              {"statusText", head.status_text},
              {"url", url},
              {"headers", headers},
              {"rid", rid}};
}

// name must be lower case; the first match wins.
std::optional<std::string> header_value(const std::vector<Header>& headers, std::string_view name) {
  for (const Header& header : headers) {
    if (lower(header.name) == name) return header.value;
  }
  return std::nullopt;
}

}  // namespace

// The engine gets *this while the bridge is still being built, so it may keep the reference but
// must not call back yet; CurlEngine's constructor only stores it.
FetchBridge::FetchBridge(std::vector<UrlPattern> scope, const HttpEngineFactory& make_engine)
    : scope_(std::move(scope)), engine_(make_engine(*this)) {}

FetchBridge::~FetchBridge() {
  for (auto& [rid, request] : requests_) {
    if (request.sent && !request.ended) engine_->cancel(request.transfer);
  }
}

// create and cancel return their answer, while send and read_body take the Reply along because it
// may have to wait for the engine. The lambdas capture this, so the bridge must outlive the
// registered commands.
void FetchBridge::install(Runtime& runtime) {
  runtime.register_command("http_fetch",
                           immediate([this](const Invocation& call) { return create(call); }));
  runtime.register_command("http_fetch_send", [this](const Invocation& call, Reply reply) {
    send(call, std::move(reply));
  });
  runtime.register_command("http_fetch_read_body", [this](const Invocation& call, Reply reply) {
    read_body(call, std::move(reply));
  });
  runtime.register_command("http_fetch_cancel",
                           immediate([this](const Invocation& call) { return cancel(call); }));
  runtime.register_command("http_fetch_cancel_body",
                           immediate([this](const Invocation& call) { return cancel(call); }));
  runtime.add_page_observer([this](PageId page) { forget_page(page); });
}

// Only checks and stores; nothing reaches the network before send. The method is read first
// because the body check depends on it.
CommandResult FetchBridge::create(const Invocation& call) {
  const Args& args = call.args;
  auto method = read_method(args);
  if (!method) return method.error();
  auto text = args.string("url");
  if (!text) return text.error();
  auto url = Url::parse(*text);
  if (!url) return args.fault("url", url.error().message);
  if (!in_scope(scope_, *url)) return args.fault("url", "not allowed by the fetch scope");
  auto headers = read_headers(args);
  if (!headers) return headers.error();
  auto body = read_request_body(args, *method);
  if (!body) return body.error();
  if (open_requests(call.sender.page) >= kMaxOpenRequests) release_unread(call.sender.page);
  if (open_requests(call.sender.page) >= kMaxOpenRequests)
    return fail("command http_fetch failed: too many open requests");

  const std::uint64_t rid = next_request_++;
  Request request;
  request.page = call.sender.page;
  request.url = *url;
  // The engine gets the serialised form of the URL that passed the scope check, not the page's own
  // text.
  request.http = HttpRequest{*method, url->serialize(), std::move(*headers), std::move(*body)};
  requests_.emplace(rid, std::move(request));
  return CommandValue{Json(rid)};
}

std::size_t FetchBridge::open_requests(PageId page) const {
  return static_cast<std::size_t>(
      std::count_if(requests_.begin(), requests_.end(),
                    [&](const auto& entry) { return entry.second.page == page; }));
}

// Frees at most one request, which is all create needs; its unread chunks are lost, and a later
// read of it reports no such request.
void FetchBridge::release_unread(PageId page) {
  // A response that has fully arrived and that the page is not reading holds nothing on the
  // network; a page that threw it away without cancelling it would otherwise keep it for the
  // page's whole life. Once the page is at its cap, such responses make room, oldest first.
  for (auto it = requests_.begin(); it != requests_.end();) {
    auto next = std::next(it);
    const Request& request = it->second;
    if (request.page == page && request.ended && !request.pending_read) {
      transfers_.erase(request.transfer);
      requests_.erase(it);
      return;
    }
    it = next;
  }
}

Result<FetchBridge::RequestMap::iterator> FetchBridge::find(const Invocation& call) {
  auto rid = call.args.id("rid");
  if (!rid) return rid.error();
  auto it = requests_.find(*rid);
  // Another page's request is reported exactly like one that does not exist.
  if (it == requests_.end() || it->second.page != call.sender.page)
    return call.args.fault("rid", "no such request");
  return it;
}

// Each hop of a redirect gets a new transfer id, so late events of the previous hop match nothing.
// The mapping is entered before the engine starts, and the engine gets a copy of request.http,
// which a redirect may still edit and send again.
void FetchBridge::start_transfer(RequestMap::iterator it) {
  Request& request = it->second;
  request.transfer = next_transfer_++;
  transfers_[request.transfer] = it->first;
  engine_->start(request.transfer, request.http);
}

// The reply is stored before the transfer starts and is answered by on_head, or by drop when the
// request fails or is cancelled.
void FetchBridge::send(const Invocation& call, Reply reply) {
  auto it = find(call);
  if (!it) return reply(it.error());
  Request& request = (*it)->second;
  if (request.sent) return reply(call.args.fault("rid", "the request was already sent"));
  request.sent = true;
  request.pending_send.emplace(std::move(reply));
  start_transfer(*it);
}

void FetchBridge::read_body(const Invocation& call, Reply reply) {
  auto it = find(call);
  if (!it) return reply(it.error());
  Request& request = (*it)->second;
  if (!request.responded) return reply(call.args.fault("rid", "the request has no response yet"));
  if (request.pending_read)
    return reply(call.args.fault("rid", "a read of this body is already waiting"));
  request.pending_read.emplace(std::move(reply));
  answer_read(*it);
}

CommandResult FetchBridge::cancel(const Invocation& call) {
  auto it = find(call);
  if (!it) return it.error();
  drop(*it, std::string(kCancelled));
  return CommandValue{Json(nullptr)};
}

// Answers a waiting read if it can. The last byte of a successful reply is a flag: 0 after body
// bytes, when another read is due, and a lone 1 for the end. Buffered data goes out before an
// error is reported.
void FetchBridge::answer_read(RequestMap::iterator it) {
  Request& request = it->second;
  if (!request.pending_read) return;
  if (!request.chunks.empty()) {
    Bytes out;
    // Joins whole pieces up to 1048576 bytes: of three pieces of 400000, two go out as 800000
    // bytes plus the flag, and the third waits.
    while (!request.chunks.empty() && out.size() + request.chunks.front().size() <= kMaxChunk) {
      out.insert(out.end(), request.chunks.front().begin(), request.chunks.front().end());
      request.chunks.pop_front();
    }
    // out is empty only if the first piece alone is too large, because on_data stores no empty
    // pieces.
    if (out.empty()) {  // a single piece larger than a chunk: hand it over in parts
      Bytes& front = request.chunks.front();
      out.assign(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(kMaxChunk));
      front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(kMaxChunk));
    }
    request.buffered -= out.size();
    if (request.paused && request.buffered <= kLowWater && !request.ended) {
      request.paused = false;
      engine_->set_paused(request.transfer, false);
    }
    out.push_back(0);
    // Taken out of the request before the call, so a reply that leads to another read finds the
    // slot free.
    Reply reply = std::move(*request.pending_read);
    request.pending_read.reset();
    reply(CommandValue{std::move(out)});
    return;
  }
  if (!request.ended) return;  // the next piece, or the end, answers it
  Reply reply = std::move(*request.pending_read);
  request.pending_read.reset();
  const std::optional<std::string> error = request.error;
  transfers_.erase(request.transfer);
  requests_.erase(it);
  if (error) return reply(Error{*error});
  reply(CommandValue{Bytes{1}});
}

// Ends a request and fails the replies still waiting. The entry is erased before they run, so why
// must not refer to text inside the request; on_end passes a copy.
void FetchBridge::drop(RequestMap::iterator it, const std::string& why) {
  Request& request = it->second;
  if (request.sent && !request.ended) engine_->cancel(request.transfer);
  transfers_.erase(request.transfer);
  std::optional<Reply> send = std::move(request.pending_send);
  std::optional<Reply> read = std::move(request.pending_read);
  requests_.erase(it);
  if (send) (*send)(Error{why});
  if (read) (*read)(Error{why});
}

void FetchBridge::forget_page(PageId page) {
  for (auto it = requests_.begin(); it != requests_.end();) {
    auto next = std::next(it);
    if (it->second.page == page) drop(it, std::string(kCancelled));
    it = next;
  }
}

// Events of a cancelled or redirected transfer may still be queued when it is given up; they find
// no mapping here, and the handlers ignore them.
FetchBridge::RequestMap::iterator FetchBridge::by_transfer(TransferId id) {
  auto transfer = transfers_.find(id);
  if (transfer == transfers_.end()) return requests_.end();
  auto it = requests_.find(transfer->second);
  return it != requests_.end() && it->second.transfer == id ? it : requests_.end();
}

void FetchBridge::follow_redirect(RequestMap::iterator it, const HttpResponseHead& head) {
  Request& request = it->second;
  // The redirect's own body is not wanted. If a check below fails, drop cancels the id again,
  // which CurlEngine ignores for a transfer it no longer has.
  engine_->cancel(request.transfer);
  transfers_.erase(request.transfer);
  // Twenty redirects are followed; the twenty-first fails.
  if (++request.redirects > kMaxRedirects) return drop(it, "too many redirects");
  auto target = request.url.resolve(*header_value(head.headers, "location"));
  if (!target) return drop(it, "redirect to an invalid address: " + target.error().message);
  if (!in_scope(scope_, *target)) return drop(it, "redirect outside the fetch scope was refused");

  // What browsers do: 303 turns any method but HEAD into GET, and so do 301 and 302 for POST.
  const bool to_get = (head.status == 303 && request.http.method != "HEAD") ||
                      ((head.status == 301 || head.status == 302) && request.http.method == "POST");
  if (to_get) {
    request.http.method = "GET";
    request.http.body.reset();
    std::erase_if(request.http.headers,
                  [](const Header& header) { return lower(header.name).starts_with("content-"); });
  }
  request.url = *target;
  request.http.url = target->serialize();
  // pending_send stays in place, so the page's send is answered by the head that ends the chain.
  start_transfer(it);
}

void FetchBridge::on_head(TransferId id, HttpResponseHead head) {
  auto it = by_transfer(id);
  if (it == requests_.end()) return;
  Request& request = it->second;
  // A redirect status without a Location header is passed to the page as an ordinary response.
  const bool redirect = head.status == 301 || head.status == 302 || head.status == 303 ||
                        head.status == 307 || head.status == 308;
  if (redirect && header_value(head.headers, "location")) return follow_redirect(it, head);

  request.responded = true;
  request.bodiless = has_no_body(head.status) || request.http.method == "HEAD";
  if (request.pending_send) {
    Reply reply = std::move(*request.pending_send);
    request.pending_send.reset();
    reply(CommandValue{head_to_json(head, request.url.serialize(), it->first)});
  }
}

void FetchBridge::on_data(TransferId id, Bytes data) {
  auto it = by_transfer(id);
  if (it == requests_.end() || it->second.bodiless || data.empty()) return;
  Request& request = it->second;
  request.buffered += data.size();
  request.chunks.push_back(std::move(data));
  // Pieces already on their way still arrive after the pause, so buffered can grow beyond the
  // mark.
  if (!request.paused && request.buffered > kHighWater) {
    request.paused = true;
    engine_->set_paused(request.transfer, true);
  }
  answer_read(it);
}

void FetchBridge::on_end(TransferId id, std::optional<std::string> error) {
  auto it = by_transfer(id);
  if (it == requests_.end()) return;
  Request& request = it->second;
  // Set first, so drop does not cancel a transfer that is already over.
  request.ended = true;
  request.error = std::move(error);
  if (!request.responded) {
    // Nothing came back: the send fails with the transport's text.
    return drop(it, request.error.value_or("the connection closed before a response arrived"));
  }
  // A body nobody will read is not kept.
  if (request.bodiless) {
    transfers_.erase(id);
    requests_.erase(it);
    return;
  }
  // With unread chunks left, the request stays until reads have emptied it, and an error is
  // reported only after the data.
  answer_read(it);
}

}  // namespace orvane::runtime
