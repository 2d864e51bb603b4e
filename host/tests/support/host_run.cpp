/*
 * Starts the host on the Linux platform with two steps replaced, and queues the tests as an idle
 * callback so they run once, inside the event loop. A failed test result takes precedence over the
 * status the run ended with.
 */
#include "support/host_run.h"

#include <gtest/gtest.h>

#include <iostream>

#include "app/linux_platform.h"

namespace orvane::testing {
namespace {

struct Pending {
  runtime::gtk::GtkRuntime& runtime;
  int unended_status = 0;
  // Starts as a failure, so a run that ends before the tests get their turn does not count as
  // passed.
  int tests = 1;
};

}  // namespace

int HostUnderTest::run_tests(const app::BuildSettings& settings, int unended_status) {
  Pending pending{runtime, unended_status};
  app::Platform platform = app::linux_platform(runtime);
  platform.register_commands = [this](runtime::Runtime&) { calls.register_commands(); };
  platform.setup = [this, &pending](runtime::AppHandle&) -> Result<void> {
    if (auto made = calls.create_tray(); !made) return made;
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto& run = *static_cast<Pending*>(data);
          run.tests = RUN_ALL_TESTS();
          if (!run.runtime.exit_requested()) run.runtime.exit(run.unended_status);
          return G_SOURCE_REMOVE;
        },
        &pending);
    return success();
  };
  const int status = app::run_host(settings, platform);
  if (pending.tests != 0) return pending.tests;
  if (status != 0) {
    std::cerr << "the run ended with status " << status << ", not 0\n";
    return 1;
  }
  return 0;
}

}  // namespace orvane::testing
