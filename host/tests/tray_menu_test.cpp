#include "tray/tray_menu.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "relay/commands.hpp"
#include "relay_fake_host.hpp"

namespace orvane::tray {
namespace {

using testing::FakeHost;

constexpr const char* kCall =
    R"({"snapshot":{"id":"c","direction":"outgoing","remoteNumber":"+13125550142","status":"connected",)"
    R"("statusLabel":"Connected","muted":false,"startedAt":null,"originRoute":"/","alwaysOnTop":false}})";

class TrayTest : public ::testing::Test {
 protected:
  TrayTest() { host.add_window(relay::kMainWindow, false); }

  void start_call() {
    ASSERT_TRUE(relay::run_call_surface_update(calls, kCall).ok());
    host.log.clear();
  }

  FakeHost host;
  relay::CallSurfaceState state;
  relay::CallSurfaceRelay calls{state, host, "https://app.orvane.example"};
  std::vector<int> quits;
  TrayMenuHandler handler{state, host, [this](int status) { quits.push_back(status); }};
};

TEST(TrayMenu, offers_show_show_call_and_quit_in_that_order) {
  std::vector<std::string> items;
  for (const auto& item : kTrayMenu)
    items.push_back(std::string(item.id) + "=" + std::string(item.text));
  EXPECT_EQ(items, (std::vector<std::string>{"show=Show Orvane", "show-call=Show active call",
                                             "quit=Quit"}));
  EXPECT_STREQ(kTrayId, "orvane-tray");
}

TEST_F(TrayTest, show_brings_back_the_hidden_main_window_with_focus) {
  handler.on_choice("show");
  EXPECT_TRUE(host.visible(relay::kMainWindow));
  EXPECT_EQ(host.log, (std::vector<std::string>{"show main", "focus main"}));
  EXPECT_TRUE(quits.empty());
}

TEST_F(TrayTest, show_still_tries_focus_when_showing_fails_and_reports_nothing) {
  host.fail["show main"] = "no";
  host.fail["focus main"] = "no";
  handler.on_choice("show");
  EXPECT_EQ(host.log, (std::vector<std::string>{"show main", "focus main"}));
}

TEST_F(TrayTest, show_call_brings_back_the_closed_call_window_during_a_call) {
  start_call();
  handler.on_choice("show-call");
  EXPECT_TRUE(host.visible(relay::kCallControlWindow));
  EXPECT_EQ(host.focused, relay::kCallControlWindow);
}

TEST_F(TrayTest, show_call_does_nothing_without_a_call_even_when_the_window_exists) {
  start_call();
  ASSERT_TRUE(relay::run_call_surface_update(calls, R"({"snapshot":null})").ok());
  host.log.clear();
  handler.on_choice("show-call");
  EXPECT_TRUE(host.log.empty());
  EXPECT_FALSE(host.visible(relay::kCallControlWindow));
}

TEST_F(TrayTest, show_call_treats_a_broken_state_as_holding_no_call) {
  start_call();
  host.instead["emit call-surface:snapshot"] = [] { throw std::runtime_error("gone"); };
  ASSERT_FALSE(
      relay::run_call_surface_action(calls, R"({"action":{"type":"always-on-top","value":true}})")
          .ok());
  host.log.clear();
  handler.on_choice("show-call");
  EXPECT_TRUE(host.log.empty());
}

TEST_F(TrayTest, quit_ends_with_status_zero_and_unknown_items_do_nothing) {
  start_call();
  handler.on_choice("other");
  handler.on_choice("");
  EXPECT_TRUE(quits.empty());
  EXPECT_TRUE(host.log.empty());
  handler.on_choice("quit");
  EXPECT_EQ(quits, std::vector<int>{0});
}

}  // namespace
}  // namespace orvane::tray
