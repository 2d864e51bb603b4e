#include "runtime/ipc.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

namespace orvane::runtime {

Reply::Reply(Sink sink) : sink_(std::move(sink)) {}

// A moved-from std::function may still hold its target, so the exchange empties the source
// explicitly; otherwise its destructor could reject a call that this Reply now has to answer.
Reply::Reply(Reply&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}

Reply& Reply::operator=(Reply&& other) noexcept {
  if (this != &other) {
    // The call held so far would lose its sink in the assignment, so it is rejected first.
    if (sink_) sink_(fail("the command ended without an answer"));
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Reply::~Reply() {
  if (sink_) sink_(fail("the command ended without an answer"));
}

void Reply::operator()(CommandResult result) {
  if (!sink_) return;
  // Emptied before the call, so that a second answer made from within the sink, or the destructor,
  // finds nothing left to call.
  Sink sink = std::exchange(sink_, nullptr);
  sink(std::move(result));
}

std::string describe_json_type(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::binary:
    case Json::value_t::discarded: return "an unknown value";
    default: return "a number";
  }
}

// The object is kept by reference and must outlive these Args, while the command name and the
// duplicates are held by value.
Args::Args(std::string_view command, const Json& object,
           std::map<std::string, std::string> duplicates)
    : command_(command), object_(object), duplicates_(std::move(duplicates)) {}

Error Args::fault(std::string_view name, std::string_view what) const {
  return Error{"invalid argument " + std::string(name) + " of command " + command_ + ": " +
               std::string(what)};
}

Result<const Json*> Args::find(std::string_view name) const {
  // Looked up before the value, because the parsed object holds just one of the repeated values
  // and would look valid.
  if (auto dup = duplicates_.find(std::string(name)); dup != duplicates_.end()) {
    return fault(name,
                 dup->second == name ? "given twice" : "member " + dup->second + " is given twice");
  }
  auto it = object_.find(name);
  return it == object_.end() ? nullptr : &*it;
}

Result<std::string> Args::string(std::string_view name) const {
  auto member = find(name);
  if (!member) return member.error();
  if (*member == nullptr) return fault(name, "missing");
  if (!(*member)->is_string())
    return fault(name, "expected a string, found " + describe_json_type(**member));
  return (*member)->get<std::string>();
}

// Accepts 0 to 2^63-1. A larger unsigned value turns negative in the signed read and is refused
// with the real negatives; 2.0 is refused because it parses as floating point.
Result<std::uint64_t> Args::id(std::string_view name) const {
  auto member = find(name);
  if (!member) return member.error();
  if (*member == nullptr) return fault(name, "missing");
  // Parsed JSON holds non-negative integers as unsigned; values built in C++ may be signed.
  if (!(*member)->is_number_integer() || (*member)->get<std::int64_t>() < 0) {
    return fault(name, "expected a non-negative integer, found " + describe_json_type(**member));
  }
  return (*member)->get<std::uint64_t>();
}

Result<bool> Args::boolean(std::string_view name) const {
  auto member = find(name);
  if (!member) return member.error();
  if (*member == nullptr) return fault(name, "missing");
  if (!(*member)->is_boolean())
    return fault(name, "expected a boolean, found " + describe_json_type(**member));
  return (*member)->get<bool>();
}

Result<Json> Args::any(std::string_view name) const {
  auto member = find(name);
  if (!member) return member.error();
  return *member == nullptr ? Json(nullptr) : **member;
}

// If the handler throws, the Reply is destroyed unanswered and so rejects the call.
CommandHandler immediate(std::function<CommandResult(const Invocation&)> handler) {
  return
      [handler = std::move(handler)](const Invocation& call, Reply reply) { reply(handler(call)); };
}

void CommandRegistry::add(std::string name, CommandHandler handler,
                          std::vector<std::string> windows) {
  entries_.insert_or_assign(std::move(name), Entry{std::move(handler), std::move(windows)});
}

const CommandRegistry::Entry* CommandRegistry::find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandRegistry::names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

Result<void> CommandRegistry::check(std::string_view window_label, std::string_view name) const {
  const Entry* entry = find(name);
  if (entry == nullptr) return fail("command " + std::string(name) + " is not permitted");
  const auto& windows = entry->windows;
  if (!windows.empty() && std::find(windows.begin(), windows.end(), window_label) == windows.end())
    return fail("command " + std::string(name) + " is not allowed in window " +
                std::string(window_label));
  return success();
}

namespace {

// nlohmann keeps the last of repeated members silently; we want to know, per argument,
// whether anything inside it was given twice, because that makes the argument invalid. Fed the
// parser's events as they come.
class RepeatWatch {
 public:
  void on_event(Json::parse_event_t event, const Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      open_object();
    } else if (event == Json::parse_event_t::key && !stack_.empty()) {
      read_key(parsed.get<std::string>());
    } else if (event == Json::parse_event_t::object_end && !stack_.empty()) {
      stack_.pop_back();
    }
  }

  // Whether a member of the message itself (not of an argument) was given twice.
  [[nodiscard]] bool root_repeats() const { return root_repeats_; }
  // Per argument, a member given twice inside it.
  std::map<std::string, std::string> take_duplicates() { return std::move(duplicates_); }

 private:
  struct Frame {
    std::set<std::string> keys;
    std::string current;
    std::string argument;  // the argument this object lies within, if any
    bool is_args = false;
  };

  void open_object() {
    Frame frame;
    if (stack_.size() == 1) {
      frame.is_args = stack_[0].current == "args";
    } else if (stack_.size() > 1) {
      const Frame& parent = stack_.back();
      frame.argument = parent.is_args ? parent.current : parent.argument;
    }
    stack_.push_back(std::move(frame));
  }

  void read_key(std::string key) {
    Frame& frame = stack_.back();
    if (!frame.keys.insert(key).second) {
      if (stack_.size() == 1) root_repeats_ = true;
      if (frame.is_args) duplicates_.emplace(key, key);
      if (!frame.argument.empty()) duplicates_.emplace(frame.argument, key);
    }
    frame.current = std::move(key);
  }

  std::vector<Frame> stack_;
  bool root_repeats_ = false;
  std::map<std::string, std::string> duplicates_;
};

}  // namespace

Result<IpcMessage> parse_ipc_message(std::string_view text) {
  if (text.size() > kMaxIpcMessageBytes) return fail("ipc message is too large");

  RepeatWatch repeats;
  // The parser keeps a copy of its callback: the watch itself stays here.
  auto watch = [&repeats](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    repeats.on_event(event, parsed);
    return true;
  };
  Json root = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (root.is_discarded()) return fail("ipc message is not valid JSON");
  if (!root.is_object() || repeats.root_repeats()) return fail("ipc message is malformed");

  IpcMessage message;
  auto token = root.find("token");
  auto command = root.find("cmd");
  if (token == root.end() || !token->is_string() || command == root.end() ||
      !command->is_string()) {
    return fail("ipc message is malformed");
  }
  message.token = token->get<std::string>();
  message.command = command->get<std::string>();
  if (auto args = root.find("args"); args != root.end() && !args->is_null()) {
    if (!args->is_object()) {
      return fail("invalid arguments of command " + message.command +
                  ": expected a JSON object, found " + describe_json_type(*args));
    }
    message.args = std::move(*args);
  }
  message.duplicates = repeats.take_duplicates();
  return message;
}

// prefix_ is built from the member token_, since the parameter has been moved from by then; this
// relies on token_ being declared before prefix_. A token abc gives {"token":"abc", with no
// spaces, 15 characters. The registry is held by reference and must outlive the router.
IpcRouter::IpcRouter(PermissionSet permissions, const CommandRegistry& commands, std::string token)
    : permissions_(std::move(permissions)),
      commands_(commands),
      token_(std::move(token)),
      prefix_("{\"token\":" + Json(token_).dump() + ",") {}

Result<void> IpcRouter::screen(std::string_view head, std::size_t length) const {
  if (length > kMaxIpcMessageBytes) return fail("ipc message is too large");
  // An empty token refuses every call, so a router without one never matches a message that
  // carries an empty token too.
  if (token_.empty() || !head.starts_with(prefix_))
    return fail("ipc call refused: it did not come through the host's bridge");
  return success();
}

void IpcRouter::dispatch(const Sender& sender, std::string_view text, Reply reply) const {
  // Checked before the text is parsed: a frame without the token could otherwise make the UI
  // thread parse megabytes for every message it posts. The bridge script writes the token as
  // the first member, so a call that does not begin with it did not come through the bridge.
  if (auto screened = screen(text, text.size()); !screened) return reply(screened.error());
  auto message = parse_ipc_message(text);
  if (!message) return reply(message.error());
  if (message->token != token_) {
    return reply(fail("ipc call refused: it did not come through the host's bridge"));
  }
  if (auto allowed =
          check_permission(permissions_, sender.window_label, sender.page_url, message->command);
      !allowed) {
    return reply(allowed.error());
  }
  if (auto registered = commands_.check(sender.window_label, message->command); !registered)
    return reply(registered.error());
  const CommandHandler& handler = commands_.find(message->command)->handler;

  const Args args(message->command, message->args, std::move(message->duplicates));
  const Invocation call{sender, message->command, args};
  try {
    handler(call, std::move(reply));
  } catch (const std::exception&) {
    // Handlers report failures as values; an exception here is a fault of ours. The reply was
    // handed over and rejects the call when unwinding destroys it, and the exception must not
    // travel on into the window system's C code.
  }
}

}  // namespace orvane::runtime
