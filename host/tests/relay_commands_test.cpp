#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "relay/commands.hpp"
#include "relay_fake_host.hpp"

namespace orvane::relay {
namespace {

using testing::FakeHost;

constexpr const char* kAppOrigin = "http://127.0.0.1:4173";

std::string snapshot_text(const std::string& direction, const std::string& status,
                          bool on_top = false,
                          const std::string& started = R"("startedAt":1700000000000,)") {
  return R"({"id":"call-1","direction":")" + direction +
         R"(","remoteNumber":"+1 312-555-0142","status":")" + status +
         R"(","statusLabel":"Ringing","muted":false,)" + started +
         R"("originRoute":"/dialer","alwaysOnTop":)" + (on_top ? "true" : "false") + "}";
}

std::string update_args(const std::string& snapshot) {
  return R"({"snapshot":)" + snapshot + "}";
}
std::string action_args(const std::string& action) {
  return R"({"action":)" + action + "}";
}

class RelayTest : public ::testing::Test {
 protected:
  RelayTest() { host.add_window(kMainWindow, true); }

  Result<Json> update(const std::string& snapshot) {
    return run_call_surface_update(relay, update_args(snapshot));
  }
  Result<Json> current() { return run_call_surface_current(relay, "{}"); }
  Result<Json> act(const std::string& action) {
    return run_call_surface_action(relay, action_args(action));
  }

  // Stores a call and lets the call-control page report ready, as on an ordinary first call.
  void call_in_progress(bool on_top = false) {
    ASSERT_TRUE(update(snapshot_text("outgoing", "connected", on_top)).ok());
    ASSERT_TRUE(act(R"("call-control-ready")").ok());
    host.log.clear();
    host.emitted.clear();
  }

  // An emit that throws while the pin holds the lock leaves the state broken.
  void break_the_state() {
    call_in_progress();
    host.instead["emit call-surface:snapshot"] = [] {
      throw std::runtime_error("event bridge gone");
    };
    auto r = act(R"({"type":"always-on-top","value":true})");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "event bridge gone");
    host.instead.clear();
    host.log.clear();
    host.emitted.clear();
  }

  FakeHost host;
  CallSurfaceState state;
  CallSurfaceRelay relay{state, host, kAppOrigin};
};

TEST_F(RelayTest, first_snapshot_creates_the_call_window_hidden_and_still_emits_it) {
  auto r = update(snapshot_text("outgoing", "dialing"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r.value().is_null());

  const auto& made = host.windows.at(kCallControlWindow);
  EXPECT_FALSE(made.visible);
  EXPECT_EQ(made.spec.url, "http://127.0.0.1:4173/?call_surface=1");
  EXPECT_EQ(made.spec.title, "Orvane call");
  EXPECT_EQ(std::vector<int>(
                {made.spec.width, made.spec.height, made.spec.min_width, made.spec.min_height}),
            std::vector<int>({340, 230, 300, 210}));
  EXPECT_FALSE(made.spec.resizable);
  EXPECT_TRUE(made.spec.shown_in_taskbar);

  ASSERT_EQ(host.payloads_of(kSnapshotEvent).size(), 1u);
  EXPECT_EQ(host.payloads_of(kSnapshotEvent)[0].at("status"), "dialing");
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"create call-control", "keep-above call-control off",
                                      "emit call-surface:snapshot"}));
}

TEST_F(RelayTest, ready_signal_shows_the_call_window_only_while_a_call_is_stored) {
  ASSERT_TRUE(update(snapshot_text("outgoing", "dialing")).ok());
  ASSERT_TRUE(act(R"("call-control-ready")").ok());
  EXPECT_TRUE(host.visible(kCallControlWindow));
  EXPECT_TRUE(host.payloads_of(kActionEvent).empty()) << "the ready signal is not forwarded";

  ASSERT_TRUE(update("null").ok());
  ASSERT_TRUE(act(R"("call-control-ready")").ok());
  EXPECT_FALSE(host.visible(kCallControlWindow));
}

TEST_F(RelayTest, later_snapshot_shows_the_existing_window_and_follows_its_keep_on_top) {
  call_in_progress();
  ASSERT_TRUE(act(R"("hangup")").ok());
  ASSERT_TRUE(host.hide(kCallControlWindow).ok());  // closed by the user
  host.log.clear();

  ASSERT_TRUE(update(snapshot_text("outgoing", "connected", true)).ok());
  EXPECT_TRUE(host.visible(kCallControlWindow));
  EXPECT_TRUE(host.above(kCallControlWindow));
  EXPECT_EQ(host.log, (std::vector<std::string>{"keep-above call-control on", "show call-control",
                                                "emit call-surface:snapshot"}));
}

TEST_F(RelayTest, only_an_offered_incoming_call_takes_focus_and_asks_for_attention) {
  struct Case {
    const char* direction;
    const char* status;
    bool asks;
  };
  for (const Case& c : {Case{"incoming", "incoming", true}, Case{"incoming", "ringing", false},
                        Case{"outgoing", "incoming", false}, Case{"Incoming", "incoming", false}}) {
    FakeHost fresh;
    fresh.add_window(kMainWindow, true);
    CallSurfaceState fresh_state;
    CallSurfaceRelay fresh_relay{fresh_state, fresh, kAppOrigin};
    ASSERT_TRUE(
        run_call_surface_update(fresh_relay, update_args(snapshot_text(c.direction, c.status)))
            .ok());
    SCOPED_TRACE(std::string(c.direction) + "/" + c.status);
    if (c.asks) {
      // The new window is still hidden; focus and the alert come before the event.
      EXPECT_FALSE(fresh.visible(kCallControlWindow));
      EXPECT_EQ(fresh.log,
                (std::vector<std::string>{"create call-control", "keep-above call-control off",
                                          "focus call-control", "attention call-control",
                                          "emit call-surface:snapshot"}));
    } else {
      EXPECT_TRUE(fresh.attention.empty());
      EXPECT_NE(fresh.focused, kCallControlWindow);
    }
  }
}

TEST_F(RelayTest, null_hides_the_call_window_emits_nothing_and_empties_the_state) {
  call_in_progress();
  ASSERT_TRUE(update("null").ok());
  EXPECT_FALSE(host.visible(kCallControlWindow));
  EXPECT_TRUE(host.emitted.empty());
  auto now = current();
  ASSERT_TRUE(now.ok());
  EXPECT_TRUE(now.value().is_null());
}

TEST_F(RelayTest, null_without_a_call_window_does_nothing) {
  ASSERT_TRUE(update("null").ok());
  EXPECT_EQ(host.log, std::vector<std::string>{});
}

TEST_F(RelayTest, current_answers_the_stored_snapshot_with_a_missing_start_as_null) {
  for (const std::string& started : {std::string{}, std::string(R"("startedAt":null,)")}) {
    ASSERT_TRUE(update(snapshot_text("outgoing", "connected", false, started)).ok());
    auto now = current();
    ASSERT_TRUE(now.ok());
    EXPECT_TRUE(now.value().at("startedAt").is_null());
    EXPECT_EQ(now.value().at("id"), "call-1");
    EXPECT_EQ(now.value().size(), 9u);
  }
}

TEST_F(RelayTest, a_failing_window_step_ends_the_update_there_and_keeps_the_stored_snapshot) {
  struct Case {
    const char* failing;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"create call-control", {"create call-control"}},
      {"keep-above call-control", {"create call-control", "keep-above call-control off"}},
      {"focus call-control",
       {"create call-control", "keep-above call-control off", "focus call-control"}},
      {"attention call-control",
       {"create call-control", "keep-above call-control off", "focus call-control",
        "attention call-control"}},
      {"emit call-surface:snapshot",
       {"create call-control", "keep-above call-control off", "focus call-control",
        "attention call-control", "emit call-surface:snapshot"}},
  };
  for (const Case& c : cases) {
    FakeHost fresh;
    fresh.add_window(kMainWindow, true);
    fresh.fail[c.failing] = std::string("window system says no to ") + c.failing;
    CallSurfaceState fresh_state;
    CallSurfaceRelay fresh_relay{fresh_state, fresh, kAppOrigin};

    auto r =
        run_call_surface_update(fresh_relay, update_args(snapshot_text("incoming", "incoming")));
    ASSERT_FALSE(r.ok()) << c.failing;
    EXPECT_EQ(r.error(), std::string("window system says no to ") + c.failing);
    EXPECT_EQ(fresh.log, c.log);
    auto now = run_call_surface_current(fresh_relay, "{}");
    ASSERT_TRUE(now.ok());
    EXPECT_EQ(now.value().at("id"), "call-1") << "the snapshot stays stored after " << c.failing;
  }
}

TEST_F(RelayTest, a_failing_show_of_an_existing_window_skips_the_event) {
  call_in_progress();
  host.fail["show call-control"] = "cannot show";
  auto r = update(snapshot_text("outgoing", "connected"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "cannot show");
  EXPECT_TRUE(host.emitted.empty());
}

TEST_F(RelayTest, a_failing_hide_on_null_answers_its_text) {
  call_in_progress();
  host.fail["hide call-control"] = "cannot hide";
  auto r = update("null");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "cannot hide");
}

TEST_F(RelayTest, arguments_that_do_not_parse_are_refused_before_anything_changes) {
  call_in_progress();
  const std::string valid = snapshot_text("incoming", "incoming");
  const std::string without_id = snapshot_text("incoming", "incoming").replace(1, 14, "");
  struct Case {
    std::string args;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {update_args(without_id), "missing member `id`"},
      {update_args(R"("call")"), "expected a call surface snapshot object"},
      {update_args("[]"), "expected a call surface snapshot object"},
      {"{}", "the argument is missing"},
      {R"({"snapshot":null,"snapshot":null})", "the argument is given twice"},
      {"[]", "arguments must be a JSON object"},
      {"{", "malformed JSON"},
  };
  ASSERT_EQ(without_id.find("\"id\""), std::string::npos);
  for (const Case& c : cases) {
    auto r = run_call_surface_update(relay, c.args);
    ASSERT_FALSE(r.ok()) << c.args;
    EXPECT_EQ(r.error().rfind(
                  "invalid argument `snapshot` of command `call_surface_update`: " + c.fault, 0),
              0u)
        << r.error();
  }
  EXPECT_TRUE(host.log.empty());
  EXPECT_TRUE(host.visible(kCallControlWindow));
  EXPECT_EQ(current().value().at("status"), "connected") << "the stored snapshot stays";

  for (const std::string& args : {std::string("{}"), std::string(R"({"action":1,"action":2})")}) {
    auto r = run_call_surface_action(relay, args);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("invalid argument `action` of command `call_surface_action`: ", 0),
              0u)
        << r.error();
  }
  EXPECT_TRUE(host.log.empty());
}

TEST_F(RelayTest, pin_true_pins_records_resends_and_forwards_without_raising_the_main_window) {
  call_in_progress();
  ASSERT_TRUE(host.hide(kMainWindow).ok());
  host.log.clear();
  const Json pin = Json::parse(R"({"type":"always-on-top","value":true,"extra":[1]})");

  ASSERT_TRUE(act(pin.dump()).ok());
  EXPECT_TRUE(host.above(kCallControlWindow));
  EXPECT_EQ(current().value().at("alwaysOnTop"), true);
  ASSERT_EQ(host.payloads_of(kSnapshotEvent).size(), 1u);
  EXPECT_EQ(host.payloads_of(kSnapshotEvent)[0].at("alwaysOnTop"), true);
  EXPECT_EQ(host.payloads_of(kActionEvent), std::vector<Json>{pin});
  EXPECT_FALSE(host.visible(kMainWindow));
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"keep-above call-control on", "emit call-surface:snapshot",
                                      "emit call-surface:action"}));
}

TEST_F(RelayTest, pin_unpins_for_any_value_but_the_boolean_true) {
  for (const char* value : {R"("true")", "1", "null", "false", "{}"}) {
    call_in_progress(true);
    ASSERT_TRUE(host.above(kCallControlWindow));
    ASSERT_TRUE(act(std::string(R"({"type":"always-on-top","value":)") + value + "}").ok());
    EXPECT_FALSE(host.above(kCallControlWindow)) << value;
    EXPECT_EQ(current().value().at("alwaysOnTop"), false) << value;
  }
  call_in_progress(true);
  ASSERT_TRUE(act(R"({"type":"always-on-top"})").ok());
  EXPECT_FALSE(host.above(kCallControlWindow)) << "a pin without value unpins";
}

TEST_F(RelayTest, pin_without_a_main_window_takes_effect_and_is_not_forwarded) {
  call_in_progress();
  host.windows.erase(kMainWindow);
  ASSERT_TRUE(act(R"({"type":"always-on-top","value":true})").ok());
  EXPECT_TRUE(host.above(kCallControlWindow));
  EXPECT_TRUE(host.payloads_of(kActionEvent).empty());
}

TEST_F(RelayTest, pin_before_any_call_creates_the_window_hidden_and_only_forwards) {
  ASSERT_TRUE(act(R"({"type":"always-on-top","value":true})").ok());
  EXPECT_FALSE(host.visible(kCallControlWindow));
  EXPECT_TRUE(host.above(kCallControlWindow));
  EXPECT_TRUE(host.payloads_of(kSnapshotEvent).empty());
  EXPECT_EQ(host.payloads_of(kActionEvent).size(), 1u);
  EXPECT_TRUE(current().value().is_null());
}

TEST_F(RelayTest, a_failing_resend_of_the_pinned_snapshot_is_not_forwarded) {
  call_in_progress();
  host.fail["emit call-surface:snapshot"] = "bridge closed";
  auto r = act(R"({"type":"always-on-top","value":true})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "bridge closed");
  EXPECT_TRUE(host.payloads_of(kActionEvent).empty());
  EXPECT_TRUE(host.above(kCallControlWindow));
}

TEST_F(RelayTest, other_actions_raise_and_focus_the_main_window_then_reach_it_unchanged) {
  call_in_progress();
  ASSERT_TRUE(host.hide(kMainWindow).ok());  // closed by the user
  for (const char* action : {R"("hangup")", R"("answer")", R"("always-on-top")",
                             R"({"type":"call-control-ready"})", R"([1,{"a":null}])", "42.5"}) {
    host.log.clear();
    host.emitted.clear();
    ASSERT_TRUE(act(action).ok()) << action;
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"show main", "focus main", "emit call-surface:action"}))
        << action;
    EXPECT_EQ(host.payloads_of(kActionEvent), std::vector<Json>{Json::parse(action)});
    EXPECT_TRUE(host.visible(kMainWindow));
    EXPECT_EQ(host.focused, kMainWindow);
  }
}

TEST_F(RelayTest, a_forwarded_action_without_a_main_window_fails_and_emits_nothing) {
  host.windows.erase(kMainWindow);
  auto r = act(R"("decline")");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "main window unavailable");
  EXPECT_TRUE(host.emitted.empty());
}

TEST_F(RelayTest, a_failing_show_of_the_main_window_stops_the_forward) {
  host.fail["show main"] = "main window is gone";
  auto r = act(R"("toggle-mute")");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "main window is gone");
  EXPECT_EQ(host.log, (std::vector<std::string>{"show main"}));
}

TEST_F(RelayTest, a_broken_state_answers_unavailable_from_every_command_that_takes_the_lock) {
  break_the_state();
  const std::string unavailable = "call surface state unavailable";

  auto updated = update(snapshot_text("incoming", "incoming"));
  ASSERT_FALSE(updated.ok());
  EXPECT_EQ(updated.error(), unavailable);
  auto cleared = update("null");
  ASSERT_FALSE(cleared.ok());
  EXPECT_EQ(cleared.error(), unavailable);
  EXPECT_TRUE(host.log.empty()) << "no window changes on a broken state";

  auto now = current();
  ASSERT_FALSE(now.ok());
  EXPECT_EQ(now.error(), unavailable);

  ASSERT_TRUE(host.hide(kCallControlWindow).ok());
  auto ready = act(R"("call-control-ready")");
  ASSERT_FALSE(ready.ok());
  EXPECT_EQ(ready.error(), unavailable);
  EXPECT_FALSE(host.visible(kCallControlWindow));

  // The pin reaches the window before the lock, and stops there.
  auto pin = act(R"({"type":"always-on-top","value":false})");
  ASSERT_FALSE(pin.ok());
  EXPECT_EQ(pin.error(), unavailable);
  EXPECT_FALSE(host.above(kCallControlWindow));
  EXPECT_TRUE(host.emitted.empty());

  // Forwarding never touches the state, so the main window still gets its actions.
  EXPECT_TRUE(act(R"("hangup")").ok());
  EXPECT_FALSE(state.holds_snapshot());
}

}  // namespace
}  // namespace orvane::relay
