// A recording stand-in for the runtime behind HostPort: it keeps each window's state, logs every
// operation in order and can be told to fail or to throw on any of them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "relay/host_port.h"

namespace orvane::testing {

class FakeHost : public relay::HostPort {
 public:
  struct Window {
    runtime::WindowSettings settings;
    bool visible = false;
    bool above = false;
  };
  struct Emitted {
    std::string event;
    relay::Json payload;
  };

  std::map<std::string, Window, std::less<>> windows;
  std::vector<std::string>
      log;  // "show main", "keep-above call-control on", "emit call-surface:action" ...
  std::vector<Emitted> emitted;
  std::string focused;
  std::vector<std::string> attention;
  // An operation as logged (keep-above without its on/off) -> the failure text it answers.
  std::map<std::string, std::string, std::less<>> fail;
  // An operation -> what it does instead of answering (for instance, throw).
  std::map<std::string, std::function<void()>, std::less<>> instead;

  void add_window(const std::string& label, bool visible) {
    runtime::WindowSettings settings;
    settings.label = label;
    windows[label] = Window{settings, visible, false};
  }
  bool visible(std::string_view label) const { return windows.at(std::string(label)).visible; }
  bool above(std::string_view label) const { return windows.at(std::string(label)).above; }
  std::vector<relay::Json> payloads_of(std::string_view event) const {
    std::vector<relay::Json> out;
    for (const auto& e : emitted)
      if (e.event == event) out.push_back(e.payload);
    return out;
  }
  void forget() {
    log.clear();
    emitted.clear();
    attention.clear();
  }

  bool has_window(std::string_view label) override { return windows.find(label) != windows.end(); }
  Result<void> create_window(const runtime::WindowSettings& s) override {
    return step("create " + s.label, [&] {
      windows[s.label] = Window{s, s.visible, s.always_on_top};
    });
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
    return step(
        "keep-above " + std::string(label), [&] { window(label).above = above; },
        above ? " on" : " off");
  }
  Result<void> request_attention(std::string_view label) override {
    return step("attention " + std::string(label), [&] { attention.emplace_back(label); });
  }
  Result<void> emit(std::string_view event, const relay::Json& payload) override {
    return step("emit " + std::string(event), [&] {
      emitted.push_back({std::string(event), payload});
    });
  }

 private:
  Window& window(std::string_view label) { return windows.at(std::string(label)); }

  template <class Apply>
  Result<void> step(const std::string& op, Apply&& apply, std::string_view detail = {}) {
    log.push_back(op + std::string(detail));
    if (auto it = instead.find(op); it != instead.end()) it->second();
    if (auto it = fail.find(op); it != fail.end()) return Error{it->second};
    apply();
    return success();
  }
};

}  // namespace orvane::testing
