#include "relay/snapshot.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "runtime/ipc.h"

namespace orvane::relay {
namespace {

struct TextMember {
  const char* name;
  std::string CallSurfaceSnapshot::*slot;
};
struct FlagMember {
  const char* name;
  bool CallSurfaceSnapshot::*slot;
};

constexpr std::array<TextMember, 6> kTextMembers{{
    {"id", &CallSurfaceSnapshot::id},
    {"direction", &CallSurfaceSnapshot::direction},
    {"remoteNumber", &CallSurfaceSnapshot::remote_number},
    {"status", &CallSurfaceSnapshot::status},
    {"statusLabel", &CallSurfaceSnapshot::status_label},
    {"originRoute", &CallSurfaceSnapshot::origin_route},
}};
constexpr std::array<FlagMember, 2> kFlagMembers{{
    {"muted", &CallSurfaceSnapshot::muted},
    {"alwaysOnTop", &CallSurfaceSnapshot::always_on_top},
}};

Error wrong_type(std::string_view member, std::string_view expected, const Json& found) {
  return Error{"member " + std::string(member) + ": expected " + std::string(expected) +
               ", found " + runtime::describe_json_type(found)};
}

// A whole number of milliseconds as an integer, written as the web client itself writes it
// (1700000000000, where the double writer would add ".0"); within ±2^53 every integer is
// exact. Anything else stays a double, which the writer prints in the shortest digits that
// read back to the same value; so does -0, whose sign an integer would lose.
Json start_value(const std::optional<double>& started) {
  if (!started || !std::isfinite(*started)) return nullptr;
  const double value = *started;
  constexpr double kLargestExact = 9007199254740992.0;  // 2^53
  const bool whole = std::trunc(value) == value && std::fabs(value) <= kLargestExact;
  if (whole && !(value == 0 && std::signbit(value))) return static_cast<std::int64_t>(value);
  return value;
}

}  // namespace

Json write_snapshot(const CallSurfaceSnapshot& s) {
  Json out = Json::object();
  out["id"] = s.id;
  out["direction"] = s.direction;
  out["remoteNumber"] = s.remote_number;
  out["status"] = s.status;
  out["statusLabel"] = s.status_label;
  out["muted"] = s.muted;
  out["startedAt"] = start_value(s.started_at);
  out["originRoute"] = s.origin_route;
  out["alwaysOnTop"] = s.always_on_top;
  return out;
}

Result<CallSurfaceSnapshot> read_snapshot(const Json& value) {
  if (!value.is_object())
    return Error{"expected a call surface snapshot, found " + runtime::describe_json_type(value)};
  CallSurfaceSnapshot snapshot;
  for (const TextMember& m : kTextMembers) {
    auto it = value.find(m.name);
    if (it == value.end()) return Error{"missing member " + std::string(m.name)};
    if (!it->is_string()) return wrong_type(m.name, "a string", *it);
    snapshot.*m.slot = it->get<std::string>();
  }
  for (const FlagMember& m : kFlagMembers) {
    auto it = value.find(m.name);
    if (it == value.end()) return Error{"missing member " + std::string(m.name)};
    if (!it->is_boolean()) return wrong_type(m.name, "a boolean", *it);
    snapshot.*m.slot = it->get<bool>();
  }
  // The one optional member: absent and null both mean none.
  if (auto it = value.find("startedAt"); it != value.end() && !it->is_null()) {
    if (!it->is_number()) return wrong_type("startedAt", "a number or null", *it);
    snapshot.started_at = it->get<double>();
  }
  return snapshot;
}

}  // namespace orvane::relay
