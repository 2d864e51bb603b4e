#include "app/stack_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "app/startup.h"

namespace orvane::app {
namespace {

TEST(ConfigurationThread, RunsTheTaskOnAThreadWithAnEightMebibyteStackAndWaitsForIt) {
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  auto ran = run_on_stack_thread(kConfigurationStackBytes, [&] {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    other_thread = pthread_equal(pthread_self(), caller) == 0;
  });
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack, kConfigurationStackBytes);
}

TEST(ConfigurationThread, ReportsAThreadThatCannotBeStarted) {
  bool ran_task = false;
  auto ran = run_on_stack_thread(std::size_t{1} << 62U, [&] { ran_task = true; });
  EXPECT_FALSE(ran.ok());
  EXPECT_FALSE(ran_task);
}

}  // namespace
}  // namespace orvane::app
