/*
 * Records what the relay asks of its host and applies it to an in-memory set of windows. The
 * overridden operations, apart from the has_window query, pass through one private step that logs
 * the request, runs any configured hook, returns any configured failure and only then changes
 * state. Tests prepare windows and failures through the public members, drive the relay, then read
 * the log and the state back.
 */
#pragma once

// A recording stand-in for the runtime behind HostPort: it keeps each window's state,
// logs every operation in order and can be told to fail or throw on any of them.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "relay/host_port.hpp"

namespace orvane::testing {

using relay::Failure;
using relay::Json;
using relay::Result;
using relay::WindowSpec;

class FakeHost : public relay::HostPort {
 public:
  struct Window {
    WindowSpec spec;
    bool visible = false;
    bool above = false;
  };
  struct Emitted {
    std::string event;
    Json payload;
  };

  // The transparent comparator lets has_window search with a string_view without building a
  // string.
  std::map<std::string, Window, std::less<>> windows;
  std::vector<std::string> log;  // "show main", "keep-above call-control on", "emit call-surface:action", ...
  std::vector<Emitted> emitted;
  // Holds only the latest label to receive focus. It is empty until the first set_focus.
  std::string focused;
  std::vector<std::string> attention;
  // Operation as written in the log (without the on/off of keep-above) -> failure text.
  std::map<std::string, std::string, std::less<>> fail;
  // Operation -> what to do instead of answering (e.g. throw).
  std::map<std::string, std::function<void()>, std::less<>> instead;

  // Bypasses step, so preparing a window leaves nothing in the log and cannot be made to fail. An
  // existing window with the same label is replaced.
  void add_window(const std::string& label, bool visible) {
    WindowSpec spec;
    spec.label = label;
    windows[label] = Window{spec, visible, false};
  }
  // Throws std::out_of_range for an unknown label, so a test must know that the window exists
  // before asking.
  bool visible(std::string_view label) const { return windows.at(std::string(label)).visible; }
  bool above(std::string_view label) const { return windows.at(std::string(label)).above; }

  // Returns copies in the order of emission, so index 0 is the earliest event of that name.
  std::vector<Json> payloads_of(std::string_view event) const {
    std::vector<Json> out;
    for (const auto& e : emitted)
      if (e.event == event) out.push_back(e.payload);
    return out;
  }

  bool has_window(std::string_view label) override { return windows.find(label) != windows.end(); }

  Result<void> create_window(const WindowSpec& spec) override {
    // Visibility comes from the spec, while keep-above starts off and changes only through
    // set_keep_above.
    return step("create " + spec.label, [&] { windows[spec.label] = Window{spec, spec.visible, false}; });
  }
  Result<void> show(std::string_view label) override {
    return step("show " + std::string(label), [&] { window(label).visible = true; });
  }
  Result<void> hide(std::string_view label) override {
    return step("hide " + std::string(label), [&] { window(label).visible = false; });
  }
  Result<void> set_focus(std::string_view label) override {
    return step("focus " + std::string(label), [&] { focused = label; });
  }
  Result<void> set_keep_above(std::string_view label, bool above) override {
    const std::string op = "keep-above " + std::string(label);
    // The on/off part is passed separately, so one failure key such as "keep-above call-control"
    // covers both directions.
    return step(op, [&] { window(label).above = above; }, above ? " on" : " off");
  }
  Result<void> request_attention(std::string_view label) override {
    return step("attention " + std::string(label), [&] { attention.emplace_back(label); });
  }
  Result<void> emit(std::string_view event, const Json& payload) override {
    return step("emit " + std::string(event), [&] { emitted.push_back({std::string(event), payload}); });
  }

 private:
  Window& window(std::string_view label) { return windows.at(std::string(label)); }

  // Logging comes first so that refused and throwing operations can still be seen in order. The
  // change is applied last, so a failure leaves windows, focus and events as they were.
  template <class Apply>
  Result<void> step(const std::string& op, Apply&& apply, std::string_view detail = {}) {
    log.push_back(op + std::string(detail));
    if (auto it = instead.find(op); it != instead.end()) it->second();
    if (auto it = fail.find(op); it != fail.end()) return Failure{it->second};
    apply();
    return {};
  }
};

}  // namespace orvane::testing
