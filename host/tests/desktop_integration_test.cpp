// Phone links, the requests of later starts, and the main window's desktop commands.
#include "app/desktop_integration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/configuration.h"
#include "app/launch_request.h"
#include "app/phone_link.h"
#include "support/fake_runtime.h"

namespace orvane::app {
namespace {

using runtime::Json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The number is given as the reader should return it, with "+" and digits only; a tel link's body
// stays empty.
PhoneLink tel(std::string number) {
  return PhoneLink{PhoneLink::Kind::tel, std::move(number), ""};
}
PhoneLink sms(std::string number, std::string body) {
  return PhoneLink{PhoneLink::Kind::sms, std::move(number), std::move(body)};
}

TEST(PhoneLinks, ReadsTelAndSmsLinksAsTheDesktopHandsThemOver) {
  struct Case {
    std::string uri;
    PhoneLink link;
  };
  // Punctuation and spaces go, and so do parameters after ";". Ten digits gain "+1" and eleven
  // that start with 1 gain "+": "3125550142" and "1-312-555-0142" both give "+13125550142". Of
  // several recipients the first is kept. Scheme and query names match in any case. In a body, a
  // bare "+" stays a plus sign and does not become a space, as form decoding would make it.
  const Case cases[] = {
      {"tel:+1-312-555-0142", tel("+13125550142")},
      {"TEL:+1 (312) 555.0142", tel("+13125550142")},
      {"tel:+13125550142;ext=12;phone-context=example.com", tel("+13125550142")},
      {"tel:%2B13125550142", tel("+13125550142")},
      {"tel:3125550142", tel("+13125550142")},
      {"tel:1-312-555-0142", tel("+13125550142")},
      {"tel:+442079460018", tel("+442079460018")},
      {"sms:+13125550142?body=Running%20late", sms("+13125550142", "Running late")},
      {"sms:+13125550142", sms("+13125550142", "")},
      {"sms:+13125550142,+13125550143?body=hi", sms("+13125550142", "hi")},
      {"SMS:3125550142?subject=x&BODY=a%2Bb%0Ac", sms("+13125550142", "a+b\nc")},
      {"sms:+13125550142?body=caf%C3%A9+%F0%9F%98%80", sms("+13125550142", "café+😀")},
  };
  for (const Case& c : cases) {
    auto read = read_phone_link(c.uri);
    ASSERT_TRUE(read.ok()) << c.uri << ": " << read.error().message;
    EXPECT_EQ(*read, c.link) << c.uri;
  }
}

TEST(PhoneLinks, RefusesWhatIsNotAPlausiblePhoneLinkAndSaysWhy) {
  struct Case {
    std::string uri;
    std::string why;
  };
  // Several cases sit close to an accepted form. "0125550142" has ten digits but starts with 0, so
  // it is not completed with "+1". "%C3" is a UTF-8 sequence cut short, "%ED%A0%80" encodes a
  // surrogate and "%00" a NUL, so none counts as plain text. The long body is exactly one byte
  // over kMaxLinkBodyBytes.
  const Case cases[] = {
      {"javascript:alert(1)", "does not start with tel: or sms:"},
      {"https://evil.test/tel:+13125550142", "does not start with tel: or sms:"},
      {"callto:+13125550142", "does not start with tel: or sms:"},
      {"tel:", "has no number"},
      {"sms:?body=hi", "has no number"},
      {"tel:+1-CALL-ORVANE", "characters a phone number cannot have"},
      {"tel:+1312555014212345678", "not a valid international number"},
      {"tel:+0123456789", "not a valid international number"},
      {"tel:5550142", "neither international nor a 10-digit"},
      {"tel:0125550142", "neither international nor a 10-digit"},
      {"tel:+13125550142?body=x", "a tel: link has no query"},
      {"tel:%2", "broken percent escape"},
      {"sms:+13125550142?body=%zz", "broken percent escape"},
      {"sms:+13125550142?body=%C3", "not plain text"},
      {"sms:+13125550142?body=a%00b", "not plain text"},
      {"sms:+13125550142?body=%ED%A0%80", "not plain text"},
      {"sms:+13125550142?body=" + std::string(kMaxLinkBodyBytes + 1, 'a'), "message is too long"},
      {"tel:+1" + std::string(20000, '2'), "too long"},
  };
  for (const Case& c : cases) {
    auto read = read_phone_link(c.uri);
    // One case is over 20,000 characters long, so failure output shows only the first 60.
    ASSERT_FALSE(read.ok()) << c.uri.substr(0, 60);
    EXPECT_THAT(read.error().message, HasSubstr("not a phone link: "));
    EXPECT_THAT(read.error().message, HasSubstr(c.why)) << c.uri.substr(0, 60);
  }
}

TEST(LaunchRequests, TakeHiddenAndOneLinkAndSayTheSameAgainForARunningProgram) {
  auto plain = read_launch_request({});
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, LaunchRequest{});

  // The body holds an escaped "&" and a non-ASCII letter. launch_arguments has to escape the "&"
  // again, or the second reading would end the body at "Café " and the round trip would fail.
  auto both = read_launch_request({"--hidden", "sms:+13125550142?body=Caf%C3%A9%20%26%20more"});
  ASSERT_TRUE(both.ok());
  EXPECT_TRUE(both->hidden);
  ASSERT_TRUE(both->link.has_value());
  EXPECT_EQ(both->link->body, "Café & more");
  // Handed to the running program as arguments, the request reads back the same.
  auto again = read_launch_request(launch_arguments(*both));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *both);

  // Both links in the second case are valid on their own, so it is their number that is refused.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"--verbose"}, "unknown option --verbose"},
      {{"tel:+13125550142", "tel:+13125550143"}, "only one phone link"},
      {{"mailto:a@b.test"}, "not a phone link"},
  };
  for (const auto& [arguments, why] : refused) {
    auto read = read_launch_request(arguments);
    ASSERT_FALSE(read.ok()) << why;
    EXPECT_THAT(read.error().message, HasSubstr(why));
  }
}

// Zero gives the bare name in both texts, with no "(0)" or "0 unread".
TEST(UnreadTexts, NameTheCountOnlyWhileSomethingIsUnread) {
  EXPECT_EQ(unread_title("Orvane", 0), "Orvane");
  EXPECT_EQ(unread_title("Orvane", 3), "(3) Orvane");
  EXPECT_EQ(unread_tooltip("Orvane", 0), "Orvane");
  EXPECT_EQ(unread_tooltip("Orvane", 12), "Orvane: 12 unread");
}

// Joins a DesktopIntegration to a fake runtime and to an autostart setting held in memory. Tests
// drive it directly or through call(), then read what the runtime recorded, the autostart flag and
// the counts passed to the callback.
class DesktopIntegrationTest : public ::testing::Test {
 protected:
  DesktopIntegrationTest()
      : desktop_(runtime_,
                 AutostartSetting{.read = [this]() -> Result<bool> { return autostart_; },
                                  .write = [this](bool enabled) -> Result<void> {
                                    // Returns before the assignment, so a refused write leaves the
                                    // stored value as it was.
                                    if (refuse_) return fail("read-only file system");
                                    autostart_ = enabled;
                                    return success();
                                  }},
                 [this](std::uint64_t count) { shown_.push_back(count); }) {
    // Without this the runtime would not know the commands that call() sends.
    desktop_.register_commands();
    runtime::WindowSettings main;
    main.label = kMainWindowLabel;
    // Starts hidden, as after a start into the tray, so that bringing it forward takes a "show" as
    // well as a "focus".
    main.visible = false;
    (void)runtime_.create_window(main);
  }

  // Runs a command as the page in window `label` would and folds the outcome into one JSON value:
  // the result itself, "error: " and the message on failure, or "(no answer)" if none has come by
  // the time the call returns. Tests can so compare success and failure alike with EXPECT_EQ.
  Json call(const char* command, const Json& args = Json::object(), std::string label = "main") {
    auto answer = runtime_.call(command, args, 1, std::move(label));
    if (!answer->has_value()) return "(no answer)";
    if (!answer->value()) return "error: " + answer->value().error().message;
    return std::get<Json>(answer->value().value());
  }

  testing::FakeRuntime runtime_;
  bool autostart_ = false;
  bool refuse_ = false;
  std::vector<std::uint64_t> shown_;
  // Declared last so that it is built after the members it and its callbacks use, and destroyed
  // before them.
  DesktopIntegration desktop_;
};

TEST_F(DesktopIntegrationTest, ALaterStartBringsTheMainWindowForwardAndItsLinkWaitsForThePage) {
  // The link takes two ways: it is emitted as an event for a page that already listens, and kept
  // for one that does not yet. Taking it empties the slot, so the second take answers null.
  desktop_.open(LaunchRequest{.hidden = false, .link = tel("+13125550142")});
  EXPECT_THAT(runtime_.window("main")->operations, ElementsAre("show", "focus"));
  ASSERT_EQ(runtime_.emitted.size(), 1U);
  EXPECT_EQ(runtime_.emitted[0].first, "open-link");
  EXPECT_EQ(runtime_.emitted[0].second, Json::parse(R"({"kind":"tel","number":"+13125550142"})"));
  // The page takes it once, whenever it is ready.
  EXPECT_EQ(call("pending_link_take"), runtime_.emitted[0].second);
  EXPECT_EQ(call("pending_link_take"), Json(nullptr));
}

TEST_F(DesktopIntegrationTest, AStartThatOnlyAsksForTheTrayLeavesTheWindowsAlone) {
  // Contrast with the test above: hidden alone means no "show", no "focus" and no event.
  desktop_.open(LaunchRequest{.hidden = true, .link = std::nullopt});
  EXPECT_THAT(runtime_.window("main")->operations, IsEmpty());
  EXPECT_THAT(runtime_.emitted, IsEmpty());
  // The first start's own link waits without an event: no page listens yet.
  desktop_.keep_link(sms("+13125550142", "Running late"));
  EXPECT_EQ(call("pending_link_take"),
            Json::parse(R"({"kind":"sms","number":"+13125550142","body":"Running late"})"));
}

TEST_F(DesktopIntegrationTest, StartAtLoginIsReadAndWrittenThroughThePlatformsSetting) {
  EXPECT_EQ(call("autostart_get"), Json::parse(R"({"enabled":false})"));
  EXPECT_EQ(call("autostart_set", {{"enabled", true}}), Json(nullptr));
  EXPECT_EQ(call("autostart_get"), Json::parse(R"({"enabled":true})"));
  // The string "yes" is not converted to a boolean; the command refuses it.
  EXPECT_THAT(call("autostart_set", {{"enabled", "yes"}}).get<std::string>(),
              HasSubstr("expected a boolean"));
  // The flag is still true from the write above, so the refused attempt to turn it off must leave
  // it true.
  refuse_ = true;
  EXPECT_EQ(call("autostart_set", {{"enabled", false}}), Json("error: read-only file system"));
  EXPECT_TRUE(autostart_);
}

TEST_F(DesktopIntegrationTest, ShowsTheUnreadCountOnlyWhenItChanges) {
  EXPECT_EQ(call("unread_count_set", {{"count", 3}}), Json(nullptr));
  EXPECT_EQ(call("unread_count_set", {{"count", 3}}), Json(nullptr));
  EXPECT_EQ(call("unread_count_set", {{"count", 0}}), Json(nullptr));
  EXPECT_THAT(call("unread_count_set", {{"count", -1}}).get<std::string>(),
              HasSubstr("non-negative integer"));
  // Four calls, two reports: the repeated 3 is dropped, 0 is a change and is reported, and -1 is
  // refused before it reaches the callback or the stored count.
  EXPECT_THAT(shown_, ElementsAre(3U, 0U));
  EXPECT_EQ(desktop_.unread(), 0U);
}

TEST_F(DesktopIntegrationTest, EveryDesktopCommandIsTheMainWindowsOnly) {
  for (const char* command :
       {kPendingLinkCommand, kAutostartGetCommand, kAutostartSetCommand, kUnreadCountCommand}) {
    // The arguments carry both "enabled" and "count", so the commands that need one find it and
    // the window label is left as the reason to refuse.
    EXPECT_EQ(
        call(command, {{"enabled", true}, {"count", 1}}, "call-control"),
        Json("error: command " + std::string(command) + " is not allowed in window call-control"));
  }
  // A refusal must also come before any effect: neither the setting nor the shown count has
  // changed.
  EXPECT_FALSE(autostart_);
  EXPECT_THAT(shown_, IsEmpty());
}

TEST_F(DesktopIntegrationTest, TellsPagesWhenTheSessionWakesFromSleep) {
  desktop_.session_resumed();
  ASSERT_EQ(runtime_.emitted.size(), 1U);
  EXPECT_EQ(runtime_.emitted[0].first, "system-resume");
}

}  // namespace
}  // namespace orvane::app
