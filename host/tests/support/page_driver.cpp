#include "support/page_driver.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <thread>

namespace orvane::testing {

Result<runtime::Json> PageDriver::eval(std::string_view label, const std::string& body,
                                       std::uint32_t world, std::chrono::milliseconds wait) {
  // Shared with the callback: an answer may still come after this call gave up waiting.
  auto answer = std::make_shared<std::optional<Result<runtime::Json>>>();
  runtime_.evaluate(
      label, body, [answer](Result<runtime::Json> result) { answer->emplace(std::move(result)); },
      world);
  if (!pump_until([&] { return answer->has_value(); }, wait))
    return fail("the page did not answer");
  return std::move(**answer);
}

runtime::Json PageDriver::value(std::string_view label, const std::string& body,
                                std::uint32_t world) {
  auto answer = eval(label, body, world);
  EXPECT_TRUE(answer.ok()) << answer.error().message;
  return answer ? *answer : runtime::Json("(failed)");
}

bool PageDriver::holds(std::string_view label, const std::string& body) {
  auto answer = eval(label, body, 0, std::chrono::seconds(3));
  return answer.ok() && *answer == true;
}

bool PageDriver::shows(std::string_view label, const std::string& text) {
  return holds(label,
               "return document.body.textContent.includes(" + runtime::Json(text).dump() + ");");
}

namespace {

// Script that finds the enabled control (button, link or checkbox) whose text, tooltip or
// accessible name is `name`, as `c`.
std::string find_control(const std::string& name) {
  const std::string quoted = runtime::Json(name).dump();
  return "const c = [...document.querySelectorAll('button, a, input[type=checkbox]')].find((c) => "
         "!c.disabled && (c.textContent.trim() === " +
         quoted + " || c.title === " + quoted + " || c.getAttribute('aria-label') === " + quoted +
         "));";
}

}  // namespace

bool PageDriver::offers(std::string_view label, const std::string& name) {
  return holds(label, find_control(name) + "return !!c;");
}

void PageDriver::press(std::string_view label, const std::string& name) {
  // Finding and clicking happen in one script, so the page cannot change in between.
  EXPECT_EQ(value(label, find_control(name) + "if (!c) return false; c.click(); return true;"),
            true)
      << "nothing to press named " << name;
}

runtime::qt::QtWebWindow& PageDriver::window(std::string_view label) {
  return *static_cast<runtime::qt::QtWebWindow*>(
      runtime_.find_window(label));  // NOLINT: the Qt runtime's own
}

bool PageDriver::loaded(std::string_view label, const std::string& url) {
  const bool shown = pump_until([&] {
    runtime::qt::QtWebWindow& shown = window(label);
    // Qt may leave a load it superseded unfinished: the document's own state decides then. Qt
    // reports the new URL as soon as the load starts, while the page answering may still be the
    // one it replaces, so that document must be at the URL too.
    return shown.state().value().url == url &&
           (!shown.loading() ||
            holds(label, "return location.href === " + runtime::Json(url).dump() +
                             " && document.readyState === 'complete';"));
  });
  if (!shown) {
    std::cerr << "window " << label << " shows " << window(label).state().value().url
              << (window(label).loading() ? ", still loading" : "") << ", not " << url << "\n";
  }
  return shown;
}

}  // namespace orvane::testing
