#include "relay/relay.h"

#include <utility>

namespace orvane::relay {

runtime::WindowSettings call_control_window_settings(std::string_view app_origin) {
  std::string origin(app_origin);
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return runtime::WindowSettings{
      .label = kCallControlWindow,
      .url = origin + "/?call_surface=1",
      .title = "Orvane call",
      .inner_size = {.width = 340, .height = 230},
      .min_inner_size = runtime::Size{.width = 300, .height = 210},
      .resizable = false,
      .visible = false,
      .focused = false,
      .skip_taskbar = false,
      .always_on_top = false,
  };
}

CallSurfaceRelay::CallSurfaceRelay(CallSurfaceState& state, HostPort& host, std::string app_origin)
    : state_(state), host_(host), app_origin_(std::move(app_origin)) {}

Result<CallSurfaceRelay::Obtained> CallSurfaceRelay::obtain_call_control_window() {
  if (host_.has_window(kCallControlWindow)) return Obtained::existing;
  if (auto made = host_.create_window(call_control_window_settings(app_origin_)); !made)
    return made.error();
  return Obtained::created;
}

Result<void> CallSurfaceRelay::update(const std::optional<CallSurfaceSnapshot>& snapshot) {
  // The lock covers the store alone and is free again before the host calls below; if one of those
  // fails, the new snapshot stays stored and current() answers it.
  auto stored = state_.with_slot([&](CallSurfaceState::Slot& slot) -> Result<void> {
    slot = snapshot;
    return success();
  });
  if (!stored) return stored;

  if (!snapshot) {
    // No event: the hidden page keeps the ended call until the next call replaces it.
    if (host_.has_window(kCallControlWindow)) return host_.hide(kCallControlWindow);
    return success();
  }

  auto window = obtain_call_control_window();
  if (!window) return window.error();
  if (auto r = host_.set_keep_above(kCallControlWindow, snapshot->always_on_top); !r) return r;
  // A window made just now stays hidden until its page has the snapshot and says so.
  if (*window == Obtained::existing) {
    if (auto r = host_.show(kCallControlWindow); !r) return r;
  }
  // Tested on every update, so a second snapshot of a call still on offer takes the focus again.
  if (snapshot->offered_incoming()) {
    if (auto r = host_.set_focus(kCallControlWindow); !r) return r;
    if (auto r = host_.request_attention(kCallControlWindow); !r) return r;
  }
  return host_.emit(kSnapshotEvent, write_snapshot(*snapshot));
}

Result<std::optional<CallSurfaceSnapshot>> CallSurfaceRelay::current() {
  return state_.with_slot(
      [](CallSurfaceState::Slot& slot) -> Result<std::optional<CallSurfaceSnapshot>> {
        return slot;
      });
}

Result<void> CallSurfaceRelay::act(const Json& action) {
  if (action.is_string() && action.get_ref<const std::string&>() == kReadySignal) return on_ready();
  if (action.is_object()) {
    auto type = action.find("type");
    if (type != action.end() && type->is_string() &&
        type->get_ref<const std::string&>() == kPinAction)
      return on_pin(action);
  }
  return forward_to_main(action);
}

Result<void> CallSurfaceRelay::on_ready() {
  auto held = state_.with_slot(
      [](CallSurfaceState::Slot& slot) -> Result<bool> { return slot.has_value(); });
  if (!held) return held.error();
  if (!*held) return success();
  if (host_.has_window(kCallControlWindow)) return host_.show(kCallControlWindow);
  return success();
}

Result<void> CallSurfaceRelay::on_pin(const Json& action) {
  auto value = action.find("value");
  // A missing or non-boolean value counts as unpinned, so "value": 1 clears the pin.
  const bool pinned = value != action.end() && value->is_boolean() && value->get<bool>();

  if (auto window = obtain_call_control_window(); !window) return window.error();
  if (auto r = host_.set_keep_above(kCallControlWindow, pinned); !r) return r;

  // The snapshot goes out again under the lock, so nothing slips between recording the
  // choice and announcing it.
  auto recorded = state_.with_slot([&](CallSurfaceState::Slot& slot) -> Result<void> {
    // With no call held there is nothing to record, yet the window has its new setting and the
    // main window is still told.
    if (!slot) return success();
    slot->always_on_top = pinned;
    // The mutex is not recursive, so this emit must not lead back into with_slot on the same
    // thread.
    return host_.emit(kSnapshotEvent, write_snapshot(*slot));
  });
  if (!recorded) return recorded;

  // Without a main window there is nobody to tell; the pin itself has been done.
  if (!host_.has_window(kMainWindow)) return success();
  return host_.emit(kActionEvent, action);
}

Result<void> CallSurfaceRelay::forward_to_main(const Json& action) {
  // Unlike a pin, a forwarded action does nothing without the main window, so its absence is an
  // error.
  if (!host_.has_window(kMainWindow)) return fail(kMainWindowUnavailable);
  if (auto r = host_.show(kMainWindow); !r) return r;
  if (auto r = host_.set_focus(kMainWindow); !r) return r;
  return host_.emit(kActionEvent, action);
}

}  // namespace orvane::relay
