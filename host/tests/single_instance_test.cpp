// One running copy per user: the first claim listens, later claims hand their arguments over.
#include "app/posix/single_instance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>

namespace orvane::app {
namespace {

using ::testing::ElementsAre;

// A random number keeps a test from meeting the socket of another run on the same machine, which
// would turn its first claim into a handover.
std::string unique_name() {
  return "orvane-test-" + std::to_string(std::random_device{}());
}

// Collects the argument lists passed to the serve callback. The mutex guards calls_, so add and
// wait_for may run on different threads.
class Received {
 public:
  void add(std::vector<std::string> arguments) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(arguments));
    changed_.notify_all();
  }
  // Waits until at least `count` calls have arrived, or ten seconds at most, and returns a copy of
  // all calls so far. After a timeout the list is simply shorter, so the caller's matcher fails
  // instead of the test hanging.
  std::vector<std::vector<std::string>> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_.size() >= count; });
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<std::string>> calls_;
};

TEST(SingleInstance, TheFirstClaimRunsAndLaterOnesHandTheirArgumentsToIt) {
  const std::string name = unique_name();
  auto first = SingleInstance::claim(name, {});
  ASSERT_TRUE(first.ok()) << first.error().message;
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(*first));
  Received received;
  std::get<std::unique_ptr<SingleInstance>>(*first)->serve(
      [&received](std::vector<std::string> arguments) { received.add(std::move(arguments)); });

  // Each claim has to report a handover before the next one starts, so the lists are expected in
  // this order. The empty list counts as a call too: a start without arguments still reaches the
  // running copy.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"tel:+13125550142"}, std::vector<std::string>{"--hidden"},
        std::vector<std::string>{}}) {
    auto later = SingleInstance::claim(name, arguments);
    ASSERT_TRUE(later.ok()) << later.error().message;
    EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(*later));
  }
  EXPECT_THAT(received.wait_for(3),
              ElementsAre(ElementsAre("tel:+13125550142"), ElementsAre("--hidden"), ElementsAre()));

  // Once the running copy has ended, the next start runs itself.
  std::get<std::unique_ptr<SingleInstance>>(*first).reset();
  // The name is the same as before, so this succeeds only if ending the first copy released it.
  auto next = SingleInstance::claim(name, {"--hidden"});
  ASSERT_TRUE(next.ok());
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(*next));
}

TEST(SingleInstance, IgnoresWhatIsNotAListOfArguments) {
  const std::string name = unique_name();
  auto first = SingleInstance::claim(name, {});
  ASSERT_TRUE(first.ok());
  Received received;
  std::get<std::unique_ptr<SingleInstance>>(*first)->serve(
      [&received](std::vector<std::string> arguments) { received.add(std::move(arguments)); });
  // A peer that speaks anything else is answered with nothing and changes nothing.
  for (const std::string& text :
       {std::string(R"({"cmd":"quit"})"), std::string("[1,2]"), std::string("not json")}) {
    // A plain socket is used here because claim itself would send only well-formed argument lists.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = name + "." + std::to_string(::getuid());
    // Copying from the second byte leaves the first one zero, which on Linux puts the name in the
    // abstract namespace, with no file on disk. The length passed to connect has to count that
    // zero byte and end exactly with the name, since every byte within it belongs to the name.
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())),
              0);
    ASSERT_EQ(::send(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    ::shutdown(fd, SHUT_WR);
    char answer[8] = {};
    // Blocks until the peer closes; 0 means it closed without sending a byte. Shutting down the
    // write side first gives the peer the end of the text.
    EXPECT_EQ(::recv(fd, answer, sizeof answer, 0), 0) << text;
    ::close(fd);
  }
  // A proper claim still gets through after the three bad peers. Its list has to be the only one,
  // so a bad text taken as arguments would show up here.
  auto later = SingleInstance::claim(name, {"tel:+13125550142"});
  ASSERT_TRUE(later.ok());
  EXPECT_THAT(received.wait_for(1), ElementsAre(ElementsAre("tel:+13125550142")));
}

}  // namespace
}  // namespace orvane::app
