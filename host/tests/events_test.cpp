/*
 * Checks how pages subscribe to named events and send them. EventHub keeps the handler ids of each
 * page per event, and register_event_commands connects it to the commands that pages call. The hub
 * is tested alone first, then through a fake runtime that passes a page id with each call and
 * records what is emitted. Listeners leave the hub one by one, or all together when their page
 * goes away.
 */
#include "runtime/events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_runtime.h"

namespace orvane::runtime {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

TEST(EventHub, TellsWhichPagesListenToAnEventWithTheirHandlers) {
  EventHub hub;
  ASSERT_TRUE(hub.listen(1, "call-surface:snapshot", 7).ok());
  ASSERT_TRUE(hub.listen(1, "call-surface:snapshot", 8).ok());
  ASSERT_TRUE(hub.listen(2, "call-surface:snapshot", 1).ok());
  ASSERT_TRUE(hub.listen(2, "call-surface:action", 2).ok());
  EXPECT_THAT(hub.listeners("call-surface:snapshot"),
              ElementsAre(Pair(1U, ElementsAre(7U, 8U)), Pair(2U, ElementsAre(1U))));

  // Removes one handler and leaves the page's other one, 8, in place. Forgetting page 2 instead
  // clears it from both events, so the action event ends up with no listeners.
  hub.unlisten(1, "call-surface:snapshot", 7);
  hub.forget_page(2);
  EXPECT_THAT(hub.listeners("call-surface:snapshot"), ElementsAre(Pair(1U, ElementsAre(8U))));
  EXPECT_THAT(hub.listeners("call-surface:action"), IsEmpty());
}

TEST(EventHub, LimitsTheListenersOfOnePage) {
  EventHub hub;
  // Ids 0 to 1023 fill the page's 1024 places, so the next listener is refused. The same id is
  // accepted for page 2, which shows that the limit is counted per page and not for the hub or the
  // event.
  for (EventHub::HandlerId id = 0; id < 1024; ++id) ASSERT_TRUE(hub.listen(1, "e", id).ok());
  EXPECT_FALSE(hub.listen(1, "e", 5000).ok());
  EXPECT_TRUE(hub.listen(2, "e", 5000).ok());
}

TEST(EventNames, AreShortWordsOfLettersDigitsAndSeparators) {
  for (const char* name : {"call-surface:snapshot", "a", "x/y_z-1"})
    EXPECT_TRUE(is_valid_event_name(name)) << name;
  // The refused names are empty, hold a character outside the permitted set, or are too long at
  // 129 characters. A dot is refused although a colon, slash, underscore and hyphen are accepted.
  for (const std::string& name :
       {std::string(), std::string("a b"), std::string("a.b"), std::string("é"),
        std::string("x');alert(1)//"), std::string(129, 'a')}) {
    EXPECT_FALSE(is_valid_event_name(name)) << name;
  }
}

class EventCommandsTest : public ::testing::Test {
 protected:
  // Registration happens in the constructor body, when both members already exist, so each test
  // starts with the commands in place and an empty hub.
  EventCommandsTest() { register_event_commands(runtime_, hub_); }
  testing::FakeRuntime runtime_;
  EventHub hub_;
};

TEST_F(EventCommandsTest, RegisterAndRemoveListenersOfTheCallingPage) {
  // The last argument is the calling page's id. It does not come from the JSON arguments, so the
  // handler is filed under page 4 because page 4 made the call.
  EXPECT_TRUE(runtime_.call("event_listen", {{"event", "call-surface:action"}, {"handler", 3}}, 4)
                  ->value());
  EXPECT_THAT(hub_.listeners("call-surface:action"), ElementsAre(Pair(4U, ElementsAre(3U))));
  EXPECT_TRUE(
      runtime_.call("event_unlisten", {{"event", "call-surface:action"}, {"handler", 3}}, 4)
          ->value());
  EXPECT_THAT(hub_.listeners("call-surface:action"), IsEmpty());

  EXPECT_TRUE(runtime_.call("event_listen", {{"event", "x"}, {"handler", 1}}, 5)->value());
  // Closing the page must clear its listeners without an unlisten call.
  runtime_.close_page(5);
  EXPECT_THAT(hub_.listeners("x"), IsEmpty());
}

TEST_F(EventCommandsTest, EmitThePayloadUnchangedToAllPagesOrToOneWindow) {
  const Json payload = {{"type", "always-on-top"}, {"value", true}};
  EXPECT_TRUE(runtime_.call("event_emit", {{"event", "call-surface:action"}, {"payload", payload}})
                  ->value());
  // The payload is optional: leaving it out emits null.
  EXPECT_TRUE(runtime_.call("event_emit", {{"event", "ping"}})->value());
  EXPECT_TRUE(
      runtime_.call("event_emit_to", {{"target", "main"}, {"event", "e"}, {"payload", "hangup"}})
          ->value());
  // The fake runtime records an emit to one window as target, ">" and event, which tells it apart
  // from an emit to all pages.
  EXPECT_THAT(runtime_.emitted,
              ElementsAre(Pair("call-surface:action", payload), Pair("ping", Json(nullptr)),
                          Pair("main>e", Json("hangup"))));
}

TEST_F(EventCommandsTest, RefuseBadEventNamesAndHandlersNamingTheArgumentAndTheCommand) {
  struct Case {
    std::string command;
    Json args;
    std::string error;
  };
  // Both a missing and a malformed argument are covered. For the handler -1 the message gives only
  // the kind of value found, "a number", and not the value itself.
  const Case cases[] = {
      {"event_listen", {{"handler", 1}}, "invalid argument event of command event_listen: missing"},
      {"event_listen",
       {{"event", "a b"}, {"handler", 1}},
       "invalid argument event of command event_listen: must be"},
      {"event_listen",
       {{"event", "a"}, {"handler", -1}},
       "invalid argument handler of command event_listen: expected a non-negative integer, found a "
       "number"},
      {"event_emit",
       {{"event", "');x('"}},
       "invalid argument event of command event_emit: must be"},
      {"event_emit_to",
       {{"event", "a"}},
       "invalid argument target of command event_emit_to: missing"},
  };
  for (const Case& c : cases) {
    auto answer = runtime_.call(c.command, c.args);
    // The answer must be there as soon as the call returns; the result inside it is then checked
    // for failure.
    ASSERT_TRUE(answer->has_value());
    ASSERT_FALSE(answer->value().ok()) << c.args;
    EXPECT_THAT(answer->value().error().message, ::testing::HasSubstr(c.error));
  }
  // Checked after all the cases, so a refused emit that still sent its event would show up here.
  EXPECT_THAT(runtime_.emitted, IsEmpty());
}

}  // namespace
}  // namespace orvane::runtime
