/*
 * Checks the queue that carries tasks from other threads to the UI thread, using real Windows
 * messages. The test thread acts as the UI thread: it creates the queue, takes a dispatcher from
 * it, and hands over tasks. Nothing runs until that thread pumps its messages, so a test can line
 * up several tasks first and then observe their order or their loss.
 */
#include "runtime/windows/ui_task_queue.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <thread>
#include <vector>

namespace orvane::runtime::windows {
namespace {

// Runs the calling thread's message loop until a task posts the quit message.
void run_message_loop() {
  MSG message;
  // Zero means the quit message and -1 an error; comparing with > 0 ends the loop on both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Delivers what is waiting for this thread now, without waiting for more.
void drain_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&message);
}

TEST(WindowsUiTaskQueue, RunsTasksFromOtherThreadsOnTheUiThreadInTheOrderTheyWereHandedOver) {
  auto queue = UiTaskQueue::create();
  ASSERT_TRUE(queue.ok()) << queue.error().message;
  const UiDispatcher dispatch = (*queue)->dispatcher();
  const DWORD ui_thread = GetCurrentThreadId();
  // Neither vector needs a lock, because the tasks that fill them run on this thread, which reads
  // them after the loop has ended.
  std::vector<int> order;
  std::vector<DWORD> threads;

  constexpr int kTasks = 500;
  std::thread worker([&] {
    for (int i = 0; i < kTasks; ++i) {
      dispatch([&, i] {
        order.push_back(i);
        threads.push_back(GetCurrentThreadId());
      });
    }
    // Handed over last, so all 500 tasks run before the loop ends. It must be a task itself, since
    // PostQuitMessage addresses the calling thread's queue.
    dispatch([] { PostQuitMessage(0); });
  });
  run_message_loop();
  worker.join();

  ASSERT_EQ(order.size(), static_cast<std::size_t>(kTasks));
  for (int i = 0; i < kTasks; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  for (const DWORD thread : threads) EXPECT_EQ(thread, ui_thread);
}

TEST(WindowsUiTaskQueue, ATaskHandedOverByATaskRunsOnALaterTurn) {
  auto queue = UiTaskQueue::create();
  ASSERT_TRUE(queue.ok()) << queue.error().message;
  const UiDispatcher dispatch = (*queue)->dispatcher();
  std::vector<std::string> ran;
  dispatch([&] {
    ran.emplace_back("first");
    dispatch([&] {
      ran.emplace_back("from first");
      PostQuitMessage(0);
    });
  });
  dispatch([&] { ran.emplace_back("second"); });
  run_message_loop();
  // "second" was already waiting when "first" handed over its own task, so the nested one comes
  // last.
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "from first"}));
}

TEST(WindowsUiTaskQueue, DropsTasksOnceTheQueueIsGoneWithoutRunningOrKeepingThem) {
  auto queue = UiTaskQueue::create();
  ASSERT_TRUE(queue.ok()) << queue.error().message;
  const UiDispatcher dispatch = (*queue)->dispatcher();
  auto waiting = std::make_shared<int>(0);  // held by a task queued before the end
  auto late = std::make_shared<int>(0);     // held by a task handed over after it
  bool ran = false;

  dispatch([&ran, waiting] { ran = true; });
  queue->reset();
  dispatch([&ran, late] { ran = true; });
  drain_messages();

  EXPECT_FALSE(ran);
  // A count of 1 leaves only the local pointer, proving the task's captured copy was destroyed.
  EXPECT_EQ(waiting.use_count(), 1);
  EXPECT_EQ(late.use_count(), 1);
}

TEST(WindowsUiTaskQueue, ATaskThatEndsTheRuntimeDropsTheRestOfItsTurn) {
  auto queue = UiTaskQueue::create();
  ASSERT_TRUE(queue.ok()) << queue.error().message;
  const UiDispatcher dispatch = (*queue)->dispatcher();
  // Ownership moves to a local so that the first task can destroy the queue while it is being run.
  std::unique_ptr<UiTaskQueue> owner = std::move(*queue);
  bool after = false;
  dispatch([&] { owner.reset(); });
  dispatch([&] { after = true; });
  drain_messages();
  EXPECT_EQ(owner, nullptr);
  EXPECT_FALSE(after);
}

}  // namespace
}  // namespace orvane::runtime::windows
