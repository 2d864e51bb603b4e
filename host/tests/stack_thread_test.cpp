/*
 * Checks that a task handed to a thread with a chosen stack size runs elsewhere, finishes before
 * the call returns, and gets the stack asked for. The locals captured by reference are read
 * straight after the call, which works only because the call waits.
 */
#include "app/stack_thread.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "app/startup.h"
#include "support/thread_stack.h"

namespace orvane::app {
namespace {

TEST(ConfigurationThread, RunsTheTaskOnAThreadWithAnEightMebibyteStackAndWaitsForIt) {
  std::optional<Result<std::size_t>> stack;
  bool other_thread = false;
  const std::thread::id caller = std::this_thread::get_id();
  auto ran = run_on_stack_thread(kConfigurationStackBytes, [&] {
    stack.emplace(testing::current_thread_stack_bytes());
    other_thread = std::this_thread::get_id() != caller;
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_TRUE(other_thread);
  ASSERT_TRUE(stack.has_value());
  ASSERT_TRUE(stack->ok()) << stack->error().message;
  EXPECT_GE(**stack, kConfigurationStackBytes);
}

TEST(ConfigurationThread, ReportsAThreadThatCannotBeStarted) {
  bool ran_task = false;
  // 1 << 62 bytes is 4 EiB, more than a process can map, so the thread cannot start.
  auto ran = run_on_stack_thread(std::size_t{1} << 62U, [&] { ran_task = true; });
  ASSERT_FALSE(ran.ok());
  EXPECT_EQ(ran.error().message.rfind("cannot start a thread: ", 0), 0U) << ran.error().message;
  EXPECT_FALSE(ran_task);
}

}  // namespace
}  // namespace orvane::app
