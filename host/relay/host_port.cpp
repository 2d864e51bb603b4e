#include "relay/host_port.h"

#include <string>

namespace orvane::relay {

// Runs op only on a window that was found and passes its Result on unchanged, so a missing window
// and a failed operation reach the caller in the same form.
template <class Op>
Result<void> RuntimeHostPort::on_window(std::string_view label, Op&& op) {
  runtime::Window* window = app_.find_window(label);
  // The relay looks a window up before using it; this only guards a window that went away.
  if (window == nullptr) return fail("window " + std::string(label) + " not found");
  return op(*window);
}

bool RuntimeHostPort::has_window(std::string_view label) {
  return app_.find_window(label) != nullptr;
}

Result<void> RuntimeHostPort::create_window(const runtime::WindowSettings& settings) {
  auto made = app_.create_window(settings);
  // Only the error is passed on; what was made is dropped, since later calls find the window by
  // label.
  if (!made) return made.error();
  return success();
}

Result<void> RuntimeHostPort::show(std::string_view label) {
  return on_window(label, [](runtime::Window& w) { return w.show(); });
}

Result<void> RuntimeHostPort::hide(std::string_view label) {
  return on_window(label, [](runtime::Window& w) { return w.hide(); });
}

Result<void> RuntimeHostPort::set_focus(std::string_view label) {
  return on_window(label, [](runtime::Window& w) { return w.set_focus(); });
}

Result<void> RuntimeHostPort::set_keep_above(std::string_view label, bool above) {
  return on_window(label, [above](runtime::Window& w) { return w.set_always_on_top(above); });
}

Result<void> RuntimeHostPort::request_attention(std::string_view label) {
  return on_window(label, [](runtime::Window& w) {
    return w.request_user_attention(runtime::AttentionLevel::informational);
  });
}

Result<void> RuntimeHostPort::emit(std::string_view event, const Json& payload) {
  return app_.emit(event, payload);
}

}  // namespace orvane::relay
