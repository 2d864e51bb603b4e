// The IPC bridge's reading of a page's message: the cheap screen, the full parse with its
// repeated-member check, the permission check and every argument reader on every argument given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/ipc.h"

namespace {

using namespace orvane;
using namespace orvane::runtime;

constexpr std::string_view kToken = "fuzz-bridge-token";

// Calls each reader on one argument; a reader may refuse, but what it accepts must be what the
// member holds.
void read_argument(const Args& args, const Json& object, const std::string& name) {
  const auto member = args.find(name);
  const auto text = args.string(name);
  const auto id = args.id(name);
  const auto flag = args.boolean(name);
  const auto any = args.any(name);
  if (!member) {
    // A repeated member makes the argument unreadable by every reader.
    if (text || id || flag || any) std::abort();
    return;
  }
  const auto it = object.find(name);
  if (text && !(it != object.end() && it->is_string() && *text == it->get<std::string>()))
    std::abort();
  if (flag && !(it != object.end() && it->is_boolean() && *flag == it->get<bool>())) std::abort();
  if (id && !(it != object.end() && it->is_number_integer())) std::abort();
  if (!any) std::abort();
  (void)args.fault(name, "fuzzed");
}

// What a command does with its arguments: reads them, whatever the page sent.
void read_arguments(const Invocation& call) {
  for (const char* name : {"url", "id", "flag", "body"}) {
    (void)call.args.string(name);
    (void)call.args.id(name);
    (void)call.args.boolean(name);
    (void)call.args.any(name);
  }
}

struct Bridge {
  CommandRegistry commands;
  IpcRouter router;

  Bridge() : router(permissions(), commands, std::string(kToken)) {
    commands.add("echo", immediate([](const Invocation& call) -> CommandResult {
                   read_arguments(call);
                   return CommandValue(Json(call.command));
                 }));
  }

  static PermissionSet permissions() {
    PermissionSet set;
    set.windows = {"main"};
    set.origins = {UrlPattern::parse("orvane://localhost/*").value()};
    return set;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bridge bridge;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto message = parse_ipc_message(text)) {
    const Args args(message->command, message->args, message->duplicates);
    for (const auto& [name, value] : message->args.items()) {
      (void)value;
      read_argument(args, message->args, name);
    }
    for (const auto& [argument, repeated] : message->duplicates) {
      (void)repeated;
      if (args.find(argument)) std::abort();
    }
  }

  const Sender sender{"main", "orvane://localhost/index.html", 1};
  const auto answer = [](CommandResult) {};
  (void)bridge.router.screen(text.substr(0, bridge.router.head_length()), text.size());
  bridge.router.dispatch(sender, text, Reply(answer));
  // The same text after the bridge's own prefix, so that every input also reaches the parse, the
  // token and permission checks and the command.
  std::string framed = "{\"token\":" + Json(std::string(kToken)).dump() + ",";
  framed.append(text.starts_with('{') ? text.substr(1) : text);
  bridge.router.dispatch(sender, framed, Reply(answer));
  return 0;
}
