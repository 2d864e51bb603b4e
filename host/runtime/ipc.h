// The IPC bridge's host half, free of any window system: reading a page's call, deciding whether
// the sender may make it, finding the command and handing its answer back.
//
// Thread rule: everything here runs on the UI thread. A command may answer later (the fetch
// bridge answers when the network does), but it always answers on the UI thread, exactly once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"
#include "runtime/permissions.h"

namespace orvane::runtime {

// Ordered: objects keep their members in the order they were written or parsed, so what the
// host writes for a page reaches it in that order.
using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// Identifies one page: a window's webview between two navigations. A reload or a navigation
// starts a new page, so state that a page created (listeners, open requests) dies with it.
using PageId = std::uint64_t;

struct Sender {
  std::string window_label;
  std::string page_url;  // as the host's webview reports it, never as the page claims
  PageId page = 0;
};

// What a command answers: a JSON value, or raw bytes (a body chunk of the fetch bridge).
using CommandValue = std::variant<Json, Bytes>;
using CommandResult = Result<CommandValue>;

// Answers one call. Move-only; the first call wins, later ones are ignored, and a Reply that is
// dropped unanswered rejects the call so that no page promise hangs for ever.
class Reply {
 public:
  using Sink = std::function<void(CommandResult)>;
  explicit Reply(Sink sink);
  Reply(Reply&&) noexcept;
  Reply& operator=(Reply&&) noexcept;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply();

  void operator()(CommandResult result);
  [[nodiscard]] bool answered() const { return !sink_; }

 private:
  Sink sink_;
};

// The arguments of one call, with readers whose failures name the argument, the command and
// the fault.
class Args {
 public:
  Args(std::string_view command, const Json& object,
       std::map<std::string, std::string> duplicates = {});

  [[nodiscard]] Result<std::string> string(std::string_view name) const;
  [[nodiscard]] Result<std::uint64_t> id(std::string_view name) const;
  [[nodiscard]] Result<bool> boolean(std::string_view name) const;
  // Any JSON value; a missing argument reads as null.
  [[nodiscard]] Result<Json> any(std::string_view name) const;
  // The raw member, or nullptr when absent; fails only when the argument repeats a member.
  [[nodiscard]] Result<const Json*> find(std::string_view name) const;

  [[nodiscard]] Error fault(std::string_view name, std::string_view what) const;
  [[nodiscard]] std::string_view command() const { return command_; }

 private:
  std::string command_;
  const Json& object_;
  std::map<std::string, std::string> duplicates_;  // argument -> member given twice inside it
};

// Names the JSON type of a value the way our argument errors do ("a string", "null", ...).
std::string describe_json_type(const Json& value);

struct Invocation {
  const Sender& sender;
  std::string_view command;
  const Args& args;
};

using CommandHandler = std::function<void(const Invocation&, Reply)>;

// Wraps a handler that answers at once.
CommandHandler immediate(std::function<CommandResult(const Invocation&)> handler);

// The commands pages may call. Registering a command is what permits it: a name that was never
// registered is refused as not permitted, and a command registered for some windows only is
// refused in the others.
class CommandRegistry {
 public:
  struct Entry {
    CommandHandler handler;
    std::vector<std::string> windows;  // the window labels it may be called from; empty: any
  };

  void add(std::string name, CommandHandler handler, std::vector<std::string> windows = {});
  [[nodiscard]] const Entry* find(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> names() const;

  // Whether window `window_label` may call `name`; the refusal names both.
  [[nodiscard]] Result<void> check(std::string_view window_label, std::string_view name) const;

 private:
  std::map<std::string, Entry, std::less<>> entries_;
};

// Far above any call the client makes (its largest is a request body), low enough that a page
// cannot make the host parse an arbitrarily large text. The bridge script refuses longer calls
// itself.
inline constexpr std::size_t kMaxIpcMessageBytes = std::size_t{32} << 20U;

// One call as the page's bridge sends it: {"token": ..., "cmd": ..., "args": {...}}, the token
// first.
struct IpcMessage {
  std::string token;
  std::string command;
  Json args = Json::object();
  std::map<std::string, std::string> duplicates;
};

Result<IpcMessage> parse_ipc_message(std::string_view text);

class IpcRouter {
 public:
  // `token` is the secret that only the host's own bridge script carries; a call without it
  // comes from page code that reached the message channel directly.
  IpcRouter(PermissionSet permissions, const CommandRegistry& commands, std::string token);

  void dispatch(const Sender& sender, std::string_view text, Reply reply) const;

  // The check dispatch() makes before it parses anything, for a backend that can read a
  // message's length and first characters without reading all of it: refuses a message longer
  // than any call may be, or one that does not begin with the bridge token.
  [[nodiscard]] Result<void> screen(std::string_view head, std::size_t length) const;
  // How many characters of a message screen() looks at.
  [[nodiscard]] std::size_t head_length() const { return prefix_.size(); }

  [[nodiscard]] const PermissionSet& permissions() const { return permissions_; }

 private:
  PermissionSet permissions_;
  const CommandRegistry& commands_;
  std::string token_;
  std::string prefix_;  // how every call through the bridge begins
};

}  // namespace orvane::runtime
