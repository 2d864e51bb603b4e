// The few window and event operations that the relay and the tray use, by window label, so
// that both can be driven and checked without a window system. RuntimeHostPort is the real one.
//
// Thread rule: UI thread only.
#pragma once

#include <string_view>

#include "common/result.h"
#include "runtime/runtime.h"

namespace orvane::relay {

using runtime::Json;

class HostPort {
 public:
  HostPort() = default;
  HostPort(const HostPort&) = delete;
  HostPort& operator=(const HostPort&) = delete;
  HostPort(HostPort&&) = delete;
  HostPort& operator=(HostPort&&) = delete;
  virtual ~HostPort() = default;

  virtual bool has_window(std::string_view label) = 0;
  virtual Result<void> create_window(const runtime::WindowSettings& settings) = 0;
  virtual Result<void> show(std::string_view label) = 0;
  virtual Result<void> hide(std::string_view label) = 0;
  virtual Result<void> set_focus(std::string_view label) = 0;
  virtual Result<void> set_keep_above(std::string_view label, bool above) = 0;
  // The window system's milder alert (a flashing taskbar button), never the critical one.
  virtual Result<void> request_attention(std::string_view label) = 0;
  // Delivers the event to every page of every window.
  virtual Result<void> emit(std::string_view event, const Json& payload) = 0;
};

// HostPort over the runtime's application handle.
class RuntimeHostPort final : public HostPort {
 public:
  explicit RuntimeHostPort(runtime::AppHandle& app) : app_(app) {}

  bool has_window(std::string_view label) override;
  Result<void> create_window(const runtime::WindowSettings& settings) override;
  Result<void> show(std::string_view label) override;
  Result<void> hide(std::string_view label) override;
  Result<void> set_focus(std::string_view label) override;
  Result<void> set_keep_above(std::string_view label, bool above) override;
  Result<void> request_attention(std::string_view label) override;
  Result<void> emit(std::string_view event, const Json& payload) override;

 private:
  template <class Op>
  Result<void> on_window(std::string_view label, Op&& op);

  runtime::AppHandle& app_;
};

}  // namespace orvane::relay
