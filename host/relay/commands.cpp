#include "relay/commands.h"

#include <optional>

namespace orvane::relay {
namespace {

runtime::CommandResult null_or_error(const Result<void>& done) {
  if (!done) return done.error();
  return runtime::CommandValue{runtime::Json(nullptr)};
}

// The argument's value, refused when absent (a repeated member inside it was already noted by
// the bridge, and find() answers that fault).
Result<Json> required(const runtime::Args& args, const char* name) {
  auto member = args.find(name);
  if (!member) return member.error();
  // Absent is not the same as JSON null: null passes this test and is returned as a value, which
  // update() relies on.
  if (*member == nullptr) return args.fault(name, "missing");
  return **member;
}

runtime::CommandResult update(CallSurfaceRelay& relay, const runtime::Args& args) {
  constexpr const char* name = "snapshot";
  auto value = required(args, name);
  if (!value) return value.error();
  std::optional<CallSurfaceSnapshot> snapshot;
  // A null snapshot leaves the optional empty, which tells the relay that the call is over.
  if (!value->is_null()) {
    auto read = read_snapshot(*value);
    if (!read) return args.fault(name, read.error().message);
    snapshot = std::move(read).value();
  }
  return null_or_error(relay.update(snapshot));
}

runtime::CommandResult current(CallSurfaceRelay& relay) {
  auto held = relay.current();
  if (!held) return held.error();
  // Two layers are opened here: *held is the optional inside the Result, **held the snapshot
  // itself.
  return runtime::CommandValue{*held ? write_snapshot(**held) : Json(nullptr)};
}

runtime::CommandResult act(CallSurfaceRelay& relay, const runtime::Args& args) {
  auto action = required(args, "action");
  if (!action) return action.error();
  // The action's shape is not checked here; the relay sorts it.
  return null_or_error(relay.act(*action));
}

}  // namespace

std::vector<std::pair<std::string, runtime::CommandHandler>> call_surface_commands(
    CallSurfaceRelay& relay) {
  using runtime::Invocation;
  std::vector<std::pair<std::string, runtime::CommandHandler>> commands;
  commands.emplace_back(kUpdateCommand, runtime::immediate([&relay](const Invocation& call) {
                          return update(relay, call.args);
                        }));
  commands.emplace_back(kCurrentCommand,
                        runtime::immediate([&relay](const Invocation&) { return current(relay); }));
  commands.emplace_back(kActionCommand, runtime::immediate([&relay](const Invocation& call) {
                          return act(relay, call.args);
                        }));
  return commands;
}

}  // namespace orvane::relay
