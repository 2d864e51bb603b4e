/*
 * Runs the tests from inside the host's own event loop. Setup queues a zero-delay timer, which
 * fires once the loop turns, and the results come back through a local that outlives the blocking
 * run_host() call.
 */
#include "support/host_run.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <iostream>

#include "app/linux_platform.h"

namespace orvane::testing {
namespace {

struct Pending {
  runtime::qt::QtRuntime& runtime;
  int unended_status = 0;
  // Starts as a failure, so a run that ends before the tests have started cannot pass.
  int tests = 1;
};

}  // namespace

int HostUnderTest::run_tests(const app::BuildSettings& settings, int unended_status) {
  Pending pending{runtime, unended_status};
  app::Platform platform = app::linux_platform(runtime);
  platform.register_commands = [this](runtime::Runtime&) { calls.register_commands(); };
  platform.setup = [this, &pending](runtime::AppHandle&) -> Result<void> {
    if (auto made = calls.create_tray(); !made) return made;
    QTimer::singleShot(0, [&pending] {
      pending.tests = RUN_ALL_TESTS();
      if (!pending.runtime.exit_requested()) pending.runtime.exit(pending.unended_status);
    });
    return success();
  };
  const int status = app::run_host(settings, platform);
  // A test failure takes precedence over the run's own status.
  if (pending.tests != 0) return pending.tests;
  if (status != 0) {
    std::cerr << "the run ended with status " << status << ", not 0\n";
    return 1;
  }
  return 0;
}

}  // namespace orvane::testing
