/*
 * Drives the tray menu without a desktop: item ids go straight into TrayMenu::on_choice, and the
 * outcome is read from the fake host's log, its visible and focused windows, and the list of quit
 * statuses. In the fixture the menu and the call relay share one CallSurfaceState and one
 * FakeHost, so a call reported through the relay is what the menu sees. Tests that need a call
 * begin with start_call(), which clears the host's log so that later checks see just what the menu
 * did.
 */
#include "tray/tray_menu.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "relay/relay.h"
#include "relay_fake_host.h"

namespace orvane::tray {
namespace {

using testing::FakeHost;

relay::CallSurfaceSnapshot a_call() {
  relay::CallSurfaceSnapshot call;
  call.id = "c";
  call.direction = "outgoing";
  call.status = "connected";
  return call;
}

class TrayTest : public ::testing::Test {
 protected:
  TrayTest() { host.add_window(relay::kMainWindow, false); }

  void start_call() {
    ASSERT_TRUE(calls.update(a_call()));
    host.forget();
  }

  // Declared ahead of the relay and the menu because members are built in declaration order, and
  // both constructors take the host and the state.
  FakeHost host;
  relay::CallSurfaceState state;
  relay::CallSurfaceRelay calls{state, host, "https://app.orvane.example"};
  std::vector<int> quits;
  TrayMenu menu{state, host, [this](int status) { quits.push_back(status); }};
};

TEST(TrayMenuModel, OffersShowShowCallAndQuitInThatOrderOnTheOrvaneTray) {
  const runtime::TraySettings settings = tray_settings();
  std::vector<std::string> items;
  for (const auto& item : settings.menu) items.push_back(item.id + "=" + item.text);
  EXPECT_EQ(items, (std::vector<std::string>{"show=Show Orvane", "show-call=Show active call",
                                             "quit=Quit"}));
  EXPECT_EQ(settings.id, "orvane-tray");
}

TEST_F(TrayTest, ShowBringsBackTheHiddenMainWindowWithFocus) {
  menu.on_choice("show");
  EXPECT_TRUE(host.visible(relay::kMainWindow));
  EXPECT_EQ(host.log, (std::vector<std::string>{"show main", "focus main"}));
  EXPECT_TRUE(quits.empty());
}

TEST_F(TrayTest, ShowStillTriesFocusWhenShowingFailsAndReportsNothing) {
  // The keys use the log's wording. With both steps set to fail, each is still tried once, showing
  // before focusing.
  host.fail["show main"] = "no";
  host.fail["focus main"] = "no";
  menu.on_choice("show");
  EXPECT_EQ(host.log, (std::vector<std::string>{"show main", "focus main"}));
}

TEST_F(TrayTest, ShowCallBringsBackTheClosedCallWindowDuringACall) {
  start_call();
  menu.on_choice("show-call");
  EXPECT_TRUE(host.visible(relay::kCallControlWindow));
  EXPECT_EQ(host.focused, relay::kCallControlWindow);
}

TEST_F(TrayTest, ShowCallDoesNothingWithoutACallEvenWhenTheWindowExists) {
  start_call();
  ASSERT_TRUE(calls.update(std::nullopt));
  host.forget();
  menu.on_choice("show-call");
  EXPECT_TRUE(host.log.empty());
  EXPECT_FALSE(host.visible(relay::kCallControlWindow));
}

TEST_F(TrayTest, ShowCallTreatsABrokenStateAsHoldingNoCall) {
  start_call();
  // The snapshot event now throws when it is emitted, so the act() below passes the exception on
  // and leaves the state broken; from then on show-call finds no call.
  host.instead["emit call-surface:snapshot"] = [] { throw std::runtime_error("gone"); };
  EXPECT_THROW((void)calls.act(relay::Json::parse(R"({"type":"always-on-top","value":true})")),
               std::runtime_error);
  host.forget();
  menu.on_choice("show-call");
  EXPECT_TRUE(host.log.empty());
}

TEST_F(TrayTest, QuitEndsWithStatusZeroAndUnknownItemsDoNothing) {
  start_call();
  menu.on_choice("other");
  // An empty id counts as unknown: no quit and no host call, even during a call.
  menu.on_choice("");
  EXPECT_TRUE(quits.empty());
  EXPECT_TRUE(host.log.empty());
  menu.on_choice("quit");
  EXPECT_EQ(quits, std::vector<int>{0});
}

}  // namespace
}  // namespace orvane::tray
