// The desktop host as window tests run it: started the way the program starts it (the Linux
// start-up parts, the relay's commands and the tray), with the tests inside its event loop.
#pragma once

#include <string>

#include "app/configuration.h"
#include "runtime/qt/qt_runtime.h"
#include "support/page_driver.h"
#include "tray/call_features.h"

namespace orvane::testing {

struct HostUnderTest {
  explicit HostUnderTest(std::string app_origin) : calls(runtime, std::move(app_origin)) {}

  // Runs the registered tests once the event loop turns, as a user's first click would; a run
  // that the tests did not end themselves is ended with `unended_status` once they are done.
  // Answers the process status: the tests' result, or 1 (saying why) when they passed but the
  // run ended with a status other than 0.
  int run_tests(const app::BuildSettings& settings, int unended_status);

  runtime::qt::QtRuntime runtime;
  tray::CallFeatures calls;
  PageDriver pages{runtime};
};

}  // namespace orvane::testing
