/*
 * Drives run_host with a fake runtime and checks the exit status, the error line and the settings
 * the runtime was run with. platform() wires its callbacks to the fixture, so a test changes a
 * callback, setup_result_ or runtime_.run_result before the call and reads runtime_, errors_ and
 * order_ after it. The failure cases expect status 101 and one line of error text.
 */
#include "app/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "support/fake_runtime.h"

namespace orvane::app {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drops each request and reports no events, so a transfer started on it would never finish. That
// is enough for tests that only look at startup.
struct NoEngine final : runtime::HttpEngine {
  void start(runtime::TransferId /*id*/, runtime::HttpRequest /*request*/) override {}
  void cancel(runtime::TransferId /*id*/) override {}
  void set_paused(runtime::TransferId /*id*/, bool /*paused*/) override {}
};

const assets::AssetTable kNoAssets{};

class StartupTest : public ::testing::Test {
 protected:
  // The callbacks capture the fixture, so the result must not outlive the test. Tests may replace
  // single members before passing it to run_host.
  Platform platform() {
    return Platform{
        .runtime = runtime_,
        .run_on_stack = [](std::size_t /*bytes*/,
                           const std::function<void()>& task) -> Result<void> {
          // Runs the task at once on the calling thread, whatever stack size was asked for. The
          // result only says whether the task could be started; the task reports its own outcome
          // separately.
          task();
          return success();
        },
        .http_engine = [](runtime::UiDispatcher /*dispatch*/) -> runtime::HttpEngineFactory {
          return [](runtime::HttpEvents& /*events*/) { return std::make_unique<NoEngine>(); };
        },
        .assets = kNoAssets,
        .decompress = [](const assets::AssetFile& /*file*/) -> Result<runtime::Bytes> {
          return runtime::Bytes{};
        },
        .errors = errors_,
        .register_state = [this](runtime::Runtime& /*runtime*/) { order_.push_back("state"); },
        .register_commands =
            [this](runtime::Runtime& /*runtime*/) { order_.push_back("commands"); },
        .setup = [this](runtime::AppHandle& /*app*/) -> Result<void> {
          // Recorded before the result is returned, so a setup step that fails still appears in
          // order_.
          order_.push_back("setup");
          return setup_result_;
        },
    };
  }

  const BuildSettings settings_{"http://127.0.0.1:4100", "http://127.0.0.1:4200", "voice.test"};
  testing::FakeRuntime runtime_;
  std::ostringstream errors_;
  std::vector<std::string> order_;
  Result<void> setup_result_;
};

// Each pass has its own runtime, so ran_with cannot be left over from the pass before.
TEST_F(StartupTest, AStartAtLoginRunsTheMainWindowHiddenAndOtherwiseShown) {
  for (const bool hidden : {true, false}) {
    testing::FakeRuntime runtime;
    Platform p = platform();
    // Filled member by member so that it refers to this pass's runtime. The registration and setup
    // callbacks stay null, which also checks that run_host accepts a platform without them.
    Platform started{.runtime = runtime,
                     .run_on_stack = p.run_on_stack,
                     .http_engine = p.http_engine,
                     .assets = p.assets,
                     .decompress = p.decompress,
                     .errors = p.errors,
                     .register_state = nullptr,
                     .register_commands = nullptr,
                     .setup = nullptr,
                     .start_hidden = hidden};
    EXPECT_EQ(run_host(settings_, started), 0);
    ASSERT_TRUE(runtime.ran_with.has_value());
    ASSERT_EQ(runtime.ran_with->windows.size(), 1U);
    EXPECT_EQ(runtime.ran_with->windows[0].visible, !hidden);
  }
}

TEST_F(StartupTest, RegistersInOrderAndRunsTheMainWindowOnTheAppOrigin) {
  Platform p = platform();
  EXPECT_EQ(run_host(settings_, p), 0);
  EXPECT_EQ(errors_.str(), "");
  // A superset check, so further commands can be registered without breaking this test, while
  // losing one of these five does.
  EXPECT_THAT(runtime_.command_names,
              ::testing::IsSupersetOf({"http_fetch", "http_fetch_send", "http_fetch_read_body",
                                       "http_fetch_cancel", "http_fetch_cancel_body"}));
  // State comes before the commands, and setup runs last, after both.
  EXPECT_THAT(order_, ElementsAre("state", "commands", "setup"));
  ASSERT_TRUE(runtime_.ran_with.has_value());
  const runtime::RunSettings& run = *runtime_.ran_with;
  EXPECT_EQ(run.identifier, "example.orvane.desktop");
  ASSERT_EQ(run.windows.size(), 1U);
  EXPECT_EQ(run.windows[0].label, "main");
  // The settings give the origin without a trailing slash; the window gets the root path added to
  // it.
  EXPECT_EQ(run.windows[0].url, "http://127.0.0.1:4100/");
  EXPECT_EQ(run.windows[0].inner_size, (runtime::Size{460, 760}));
  // Assets are provided even though the table given here is empty.
  EXPECT_NE(run.assets, nullptr);
  ASSERT_TRUE(run.default_icon.has_value());
  EXPECT_EQ(run.default_icon->width, 16);
}

TEST_F(StartupTest, InstallsACloseRuleThatHidesTheWindowInsteadOfClosingIt) {
  Platform p = platform();
  ASSERT_EQ(run_host(settings_, p), 0);
  ASSERT_TRUE(runtime_.close_rule);
  testing::FakeWindow* main = runtime_.window("main");
  ASSERT_NE(main, nullptr);
  // The test calls the rule itself, in the runtime's place. True means the close was dealt with
  // and the window stays.
  EXPECT_TRUE(runtime_.close_rule(runtime_, *main));
  // The exact list shows that hiding is the one operation made on the window.
  EXPECT_THAT(main->operations, ElementsAre("hide"));

  main->fail_with = "the window system refused";
  EXPECT_TRUE(runtime_.close_rule(runtime_, *main));  // still kept: a failed hide is ignored
}

TEST_F(StartupTest, AnswersTheExitStatusTheApplicationEndedWith) {
  runtime_.run_result = 0;
  Platform p = platform();
  EXPECT_EQ(run_host(settings_, p), 0);
}

TEST_F(StartupTest, EndsWith101AndOneLineWhenTheConfigurationThreadCannotStart) {
  Platform p = platform();
  // Fails without running the task, as when no thread can be had. Whatever the task would have
  // done must then be absent, hence the checks for no run and no commands.
  p.run_on_stack = [](std::size_t /*bytes*/,
                      const std::function<void()>& /*task*/) -> Result<void> {
    return fail("cannot start a thread: Resource temporarily unavailable");
  };
  EXPECT_EQ(run_host(settings_, p), 101);
  // The line is fixed text; the reason given by run_on_stack does not appear in it.
  EXPECT_EQ(errors_.str(), "unable to create thread with 8MiB stack\n");
  EXPECT_FALSE(runtime_.ran_with.has_value());
  EXPECT_THAT(runtime_.command_names, IsEmpty());
}

TEST_F(StartupTest, EndsWith101AndOneLineWhenTheConfigurationCannotBeBuilt) {
  Platform p = platform();
  // The path "/app" is what makes this address more than an origin. The message quotes the value
  // as given, and the runtime is never run.
  EXPECT_EQ(run_host({"http://127.0.0.1:4100/app", "http://127.0.0.1:4200", "voice.test"}, p), 101);
  EXPECT_EQ(errors_.str(),
            "invalid host configuration: app origin \"http://127.0.0.1:4100/app\" is not an origin "
            "(it has more "
            "than scheme, host and port)\n");
  EXPECT_FALSE(runtime_.ran_with.has_value());
}

TEST_F(StartupTest, EndsWith101AndTheFailureWhenTheApplicationCannotRun) {
  // Here the configuration succeeds and the run itself fails, so the message is the fixed prefix
  // followed by the runtime's own reason.
  runtime_.run_result = fail("cannot open a display");
  Platform p = platform();
  EXPECT_EQ(run_host(settings_, p), 101);
  EXPECT_EQ(errors_.str(), "error while running Orvane desktop companion: cannot open a display\n");
}

TEST_F(StartupTest, EndsWith101AndTheFailureWhenTheSetupStepFails) {
  setup_result_ = fail("cannot create the tray icon");
  Platform p = platform();
  EXPECT_EQ(run_host(settings_, p), 101);
  // A failed setup step has the same prefix as a failed run, so only the text after the colon
  // tells them apart.
  EXPECT_EQ(errors_.str(),
            "error while running Orvane desktop companion: cannot create the tray icon\n");
}

}  // namespace
}  // namespace orvane::app
