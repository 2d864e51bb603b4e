// Drives the pages of real windows from a window test: runs the Qt event loop until something
// holds, and evaluates script in a window's page.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "runtime/qt/qt_runtime.h"
#include "support/event_loop.h"

namespace orvane::testing {

class PageDriver {
 public:
  explicit PageDriver(runtime::qt::QtRuntime& runtime) : runtime_(runtime) {}

  // The body of an async function, run in the page of a window (in the page's own script world,
  // or the named one); its value as JSON.
  Result<runtime::Json> eval(std::string_view label, const std::string& body,
                             std::uint32_t world = 0, std::chrono::milliseconds wait = kPageWait);
  // The same, failing the current test when the script fails.
  runtime::Json value(std::string_view label, const std::string& body, std::uint32_t world = 0);
  // For waiting: whether the body answers true (a failing script answers no). A probe sent
  // into a document that is being replaced never answers, so each one waits only briefly and
  // the caller's loop asks again.
  bool holds(std::string_view label, const std::string& body);
  // Whether the page's text contains `text`.
  bool shows(std::string_view label, const std::string& text);
  // Whether the page has an enabled button, link or checkbox whose text, tooltip or accessible
  // name is `name`.
  bool offers(std::string_view label, const std::string& name);
  // Clicks it; fails the current test when the page has none.
  void press(std::string_view label, const std::string& name);
  // Waits until the window shows `url`, fully loaded.
  bool loaded(std::string_view label, const std::string& url);
  [[nodiscard]] runtime::qt::QtWebWindow& window(std::string_view label);

 private:
  runtime::qt::QtRuntime& runtime_;
};

}  // namespace orvane::testing
