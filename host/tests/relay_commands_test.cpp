// The three commands as a page reaches them: a message through the IPC router, the relay behind
// it, and a recording host in place of the windows.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "relay/commands.h"
#include "relay_fake_host.h"

namespace orvane::relay {
namespace {

using testing::FakeHost;

// This one origin has to agree in three places: the pattern the router permits, the sender address
// that call() passes, and the base from which the relay builds the call window's address. The
// first-snapshot test expects that address to be the origin followed by /?call_surface=1.
constexpr const char* kAppOrigin = "http://127.0.0.1:4173";

// Builds the JSON by plain joining, so direction and status must not need escaping. The started
// text is a whole member with its trailing comma: passing an empty string drops the member and
// still leaves valid JSON. With it the object has nine members, without it eight. The id member
// must stay first, because the refused-arguments test edits the text right after the opening
// brace.
std::string snapshot_text(const std::string& direction, const std::string& status,
                          bool on_top = false,
                          const std::string& started = R"("startedAt":1700000000000,)") {
  return R"({"id":"call-1","direction":")" + direction +
         R"(","remoteNumber":"+1 312-555-0142","status":")" + status +
         R"(","statusLabel":"Ringing","muted":false,)" + started +
         R"("originRoute":"/dialer","alwaysOnTop":)" + (on_top ? "true" : "false") + "}";
}

// What the page receives.
struct Answer {
  // Starts as false, so a command that never replies reads as a failure with an empty error.
  bool ok = false;
  runtime::Json value;
  std::string error;
};

// Both the call window and the main window are listed, and the origin pattern covers any path
// under the app origin, which is what lets the sender address used in call() through.
runtime::PermissionSet page_permissions() {
  return runtime::PermissionSet{
      .windows = {kMainWindow, kCallControlWindow},
      .origins = {*runtime::UrlPattern::parse(std::string(kAppOrigin) + "/*")},
  };
}

// Owns a registry and router of its own around a relay it is given, so a test can build a second,
// independent set next to the fixture's. The relay must outlive it, since the handlers act on that
// relay.
class Commands {
 public:
  explicit Commands(CallSurfaceRelay& relay) {
    for (auto& [name, handler] : call_surface_commands(relay))
      registry_.add(name, std::move(handler));
  }

  // The args text goes into the message unparsed, which lets tests send input that no JSON builder
  // would produce, such as the same member twice. The reply writes into the local answer by
  // reference and the answer is returned right after dispatch, so the handler has to reply before
  // dispatch returns.
  Answer call(const std::string& command, const std::string& args) const {
    Answer answer;
    const std::string message = R"({"token":"t","cmd":")" + command + R"(","args":)" + args + "}";
    // The call window is the sender for every command, updates included. The token in the message
    // is the same "t" the router was built with.
    router_.dispatch(
        runtime::Sender{kCallControlWindow, std::string(kAppOrigin) + "/?call_surface=1", 1},
        message, runtime::Reply([&](runtime::CommandResult result) {
          answer.ok = result.ok();
          if (result) {
            // std::get throws if a successful result holds something other than Json, so a command
            // that changes its kind of result shows up here.
            answer.value = std::get<runtime::Json>(result.value());
          } else {
            answer.error = result.error().message;
          }
        }));
    return answer;
  }

 private:
  // Must be declared before router_, because members are initialised in declaration order and the
  // router's initialiser takes the registry. The commands themselves are added later, in the
  // constructor body.
  runtime::CommandRegistry registry_;
  runtime::IpcRouter router_{page_permissions(), registry_, "t"};
};

// GoogleTest builds a new fixture for each test, so every test starts with a main window, no call
// window and no stored call.
class RelayTest : public ::testing::Test {
 protected:
  RelayTest() { host.add_window(kMainWindow, true); }

  Answer update(const std::string& snapshot) const {
    return commands.call(kUpdateCommand, R"({"snapshot":)" + snapshot + "}");
  }
  Answer current() const { return commands.call(kCurrentCommand, "{}"); }
  // The action is JSON text, so a plain string action needs its own quotes, as in R"("hangup")".
  Answer act(const std::string& action) const {
    return commands.call(kActionCommand, R"({"action":)" + action + "}");
  }

  // A stored call whose page has reported ready, as after an ordinary first snapshot.
  void call_in_progress(bool on_top = false) {
    // A failed ASSERT in a helper returns from the helper only; the test that called it carries
    // on.
    ASSERT_TRUE(update(snapshot_text("outgoing", "connected", on_top)).ok);
    ASSERT_TRUE(act(R"("call-control-ready")").ok);
    // Clears the record of the set-up steps, so a test's log holds only what it causes itself. The
    // windows keep their state.
    host.forget();
  }

  // An emit that throws while the pin holds the lock leaves the state broken.
  void break_the_state() {
    call_in_progress();
    // The hook throws instead of returning a failure. That difference matters: a failing emit
    // leaves the state usable, as the resend test shows.
    host.instead["emit call-surface:snapshot"] = [] {
      throw std::runtime_error("event bridge gone");
    };
    EXPECT_FALSE(act(R"({"type":"always-on-top","value":true})").ok);
    // With the hook gone later emits work again, so the errors seen afterwards come from the state
    // and not from the host.
    host.instead.clear();
    host.forget();
  }

  // The order matters: the relay is built from the state and the host, and the commands from the
  // relay, so each must exist before the next and is destroyed after it.
  FakeHost host;
  CallSurfaceState state;
  CallSurfaceRelay relay{state, host, kAppOrigin};
  Commands commands{relay};
};

TEST_F(RelayTest, FirstSnapshotCreatesTheCallWindowHiddenAndStillEmitsIt) {
  auto answer = update(snapshot_text("outgoing", "dialing"));
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_TRUE(answer.value.is_null());

  const auto& made = host.windows.at(kCallControlWindow);
  EXPECT_FALSE(made.visible);
  EXPECT_EQ(made.settings.url, "http://127.0.0.1:4173/?call_surface=1");
  EXPECT_EQ(made.settings.title, "Orvane call");
  EXPECT_EQ(made.settings.inner_size, (runtime::Size{340, 230}));
  EXPECT_EQ(made.settings.min_inner_size, (runtime::Size{300, 210}));
  EXPECT_FALSE(made.settings.resizable);
  EXPECT_FALSE(made.settings.skip_taskbar);

  ASSERT_EQ(host.payloads_of(kSnapshotEvent).size(), 1u);
  EXPECT_EQ(host.payloads_of(kSnapshotEvent)[0].at("status"), "dialing");
  // No show step appears: the window stays hidden until its page reports ready.
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"create call-control", "keep-above call-control off",
                                      "emit call-surface:snapshot"}));
}

TEST_F(RelayTest, ReadySignalShowsTheCallWindowOnlyWhileACallIsStored) {
  ASSERT_TRUE(update(snapshot_text("outgoing", "dialing")).ok);
  ASSERT_TRUE(act(R"("call-control-ready")").ok);
  EXPECT_TRUE(host.visible(kCallControlWindow));
  EXPECT_TRUE(host.payloads_of(kActionEvent).empty()) << "the ready signal is not forwarded";

  // A null snapshot ends the call, so the second ready signal finds nothing stored and must leave
  // the window hidden.
  ASSERT_TRUE(update("null").ok);
  ASSERT_TRUE(act(R"("call-control-ready")").ok);
  EXPECT_FALSE(host.visible(kCallControlWindow));
}

TEST_F(RelayTest, LaterSnapshotShowsTheExistingWindowAndFollowsItsKeepOnTop) {
  call_in_progress();
  ASSERT_TRUE(host.hide(kCallControlWindow));  // closed by the user
  host.forget();

  ASSERT_TRUE(update(snapshot_text("outgoing", "connected", true)).ok);
  EXPECT_TRUE(host.visible(kCallControlWindow));
  EXPECT_TRUE(host.above(kCallControlWindow));
  // The keep-above setting is applied before the window is shown, and the page gets its snapshot
  // last.
  EXPECT_EQ(host.log, (std::vector<std::string>{"keep-above call-control on", "show call-control",
                                                "emit call-surface:snapshot"}));
}

TEST_F(RelayTest, OnlyAnOfferedIncomingCallTakesFocusAndAsksForAttention) {
  struct Case {
    const char* direction;
    const char* status;
    bool asks;
  };
  // Both fields must be exactly "incoming". The last case differs only in its capital letter,
  // which pins down that the comparison is case-sensitive.
  for (const Case& c : {Case{"incoming", "incoming", true}, Case{"incoming", "ringing", false},
                        Case{"outgoing", "incoming", false}, Case{"Incoming", "incoming", false}}) {
    SCOPED_TRACE(std::string(c.direction) + "/" + c.status);
    // Each case needs its own host and state, because the window is created only by the first
    // snapshot and the expected log starts with that step.
    FakeHost fresh;
    fresh.add_window(kMainWindow, true);
    CallSurfaceState fresh_state;
    CallSurfaceRelay fresh_relay{fresh_state, fresh, kAppOrigin};
    const Commands fresh_commands{fresh_relay};
    ASSERT_TRUE(
        fresh_commands
            .call(kUpdateCommand, R"({"snapshot":)" + snapshot_text(c.direction, c.status) + "}")
            .ok);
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

TEST_F(RelayTest, NullHidesTheCallWindowEmitsNothingAndEmptiesTheState) {
  call_in_progress();
  ASSERT_TRUE(update("null").ok);
  EXPECT_FALSE(host.visible(kCallControlWindow));
  EXPECT_TRUE(host.emitted.empty());
  auto now = current();
  ASSERT_TRUE(now.ok);
  EXPECT_TRUE(now.value.is_null());
}

TEST_F(RelayTest, NullWithoutACallWindowDoesNothing) {
  ASSERT_TRUE(update("null").ok);
  // An empty log means that hiding is not even attempted when there is no window.
  EXPECT_TRUE(host.log.empty());
}

TEST_F(RelayTest, CurrentAnswersTheStoredSnapshotWithAMissingStartAsNull) {
  // The start may be left out or be an explicit null, and both must read back the same. The first
  // text has eight members, yet the answer has nine, because the missing start is written out as
  // null.
  for (const std::string& started : {std::string{}, std::string(R"("startedAt":null,)")}) {
    ASSERT_TRUE(update(snapshot_text("outgoing", "connected", false, started)).ok);
    auto now = current();
    ASSERT_TRUE(now.ok);
    EXPECT_TRUE(now.value.at("startedAt").is_null());
    EXPECT_EQ(now.value.at("id"), "call-1");
    EXPECT_EQ(now.value.size(), 9u);
  }
}

TEST_F(RelayTest, AFailingWindowStepEndsTheUpdateThereAndKeepsTheStoredSnapshot) {
  // These are the five steps of a first snapshot, in the order they run. Only an incoming call
  // with status incoming goes through all of them, which is why the update below uses that pair.
  const std::vector<std::string> steps = {"create call-control", "keep-above call-control",
                                          "focus call-control", "attention call-control",
                                          "emit call-surface:snapshot"};
  for (std::size_t failing = 0; failing < steps.size(); ++failing) {
    SCOPED_TRACE(steps[failing]);
    FakeHost fresh;
    fresh.add_window(kMainWindow, true);
    fresh.fail[steps[failing]] = "window system says no";
    CallSurfaceState fresh_state;
    CallSurfaceRelay fresh_relay{fresh_state, fresh, kAppOrigin};
    const Commands fresh_commands{fresh_relay};

    auto answer = fresh_commands.call(
        kUpdateCommand, R"({"snapshot":)" + snapshot_text("incoming", "incoming") + "}");
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, "window system says no");
    // The failing step is logged too. With failing at 2, the focus step, the log holds create,
    // keep-above and focus, which is three entries.
    ASSERT_EQ(fresh.log.size(), failing + 1) << "later steps do not run";
    auto now = fresh_commands.call(kCurrentCommand, "{}");
    ASSERT_TRUE(now.ok);
    // The snapshot is stored before the first window step, so even a failed create leaves it
    // readable.
    EXPECT_EQ(now.value.at("id"), "call-1") << "the snapshot stays stored";
  }
}

TEST_F(RelayTest, FailuresOfShowAndHideOnTheCallWindowAnswerTheirText) {
  call_in_progress();
  host.fail["show call-control"] = "cannot show";
  auto shown = update(snapshot_text("outgoing", "connected"));
  ASSERT_FALSE(shown.ok);
  EXPECT_EQ(shown.error, "cannot show");
  // Showing comes before emitting, so a failed show means the page gets no snapshot.
  EXPECT_TRUE(host.emitted.empty());

  host.fail["hide call-control"] = "cannot hide";
  auto hidden = update("null");
  ASSERT_FALSE(hidden.ok);
  EXPECT_EQ(hidden.error, "cannot hide");
}

TEST_F(RelayTest, ArgumentsThatDoNotReadAreRefusedBeforeAnythingChanges) {
  call_in_progress();
  std::string without_id = snapshot_text("incoming", "incoming");
  // Cuts the 14 characters of the id member that follow the opening brace, leaving valid JSON that
  // only lacks the id.
  without_id.erase(1, std::string(R"("id":"call-1",)").size());
  std::string id_twice = snapshot_text("incoming", "incoming");
  // Puts a second id in front of the first, so the text holds call-2 and then call-1. Neither may
  // win; the whole argument is refused.
  id_twice.insert(1, R"("id":"call-2",)");
  struct Case {
    std::string command;
    std::string args;
    std::string error;
  };
  const std::string update_fault = "invalid argument snapshot of command call_surface_update: ";
  const Case cases[] = {
      {kUpdateCommand, R"({"snapshot":)" + without_id + "}", update_fault + "missing member id"},
      {kUpdateCommand, R"({"snapshot":)" + id_twice + "}",
       update_fault + "member id is given twice"},
      {kUpdateCommand, R"({"snapshot":[]})",
       update_fault + "expected a call surface snapshot, found an array"},
      {kUpdateCommand, "{}", update_fault + "missing"},
      {kUpdateCommand, R"({"snapshot":null,"snapshot":null})", update_fault + "given twice"},
      {kActionCommand, "{}", "invalid argument action of command call_surface_action: missing"},
  };
  // All six cases run against the same call in progress, so the checks after the loop cover them
  // together. An accepted incoming snapshot would have added log entries and replaced the
  // connected status.
  for (const Case& c : cases) {
    auto answer = commands.call(c.command, c.args);
    ASSERT_FALSE(answer.ok) << c.args;
    EXPECT_EQ(answer.error, c.error);
  }
  EXPECT_TRUE(host.log.empty());
  EXPECT_TRUE(host.visible(kCallControlWindow));
  EXPECT_EQ(current().value.at("status"), "connected") << "the stored snapshot stays";
}

TEST_F(RelayTest, PinTruePinsRecordsResendsAndForwardsWithoutRaisingTheMainWindow) {
  call_in_progress();
  ASSERT_TRUE(host.hide(kMainWindow));
  host.forget();
  // The extra member is there to show that the main window receives the whole action and not just
  // the fields the relay reads.
  const std::string pin = R"({"type":"always-on-top","value":true,"extra":[1]})";

  ASSERT_TRUE(act(pin).ok);
  EXPECT_TRUE(host.above(kCallControlWindow));
  EXPECT_EQ(current().value.at("alwaysOnTop"), true);
  ASSERT_EQ(host.payloads_of(kSnapshotEvent).size(), 1u);
  EXPECT_EQ(host.payloads_of(kSnapshotEvent)[0].at("alwaysOnTop"), true);
  ASSERT_EQ(host.payloads_of(kActionEvent).size(), 1u);
  EXPECT_EQ(host.payloads_of(kActionEvent)[0], Json::parse(pin));
  EXPECT_FALSE(host.visible(kMainWindow));
  // The window changes first, then the call page gets the updated snapshot, and only then is the
  // action forwarded. No show or focus of the main window appears.
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"keep-above call-control on", "emit call-surface:snapshot",
                                      "emit call-surface:action"}));
}

TEST_F(RelayTest, PinUnpinsForAnyValueButTheBooleanTrue) {
  for (const char* pin :
       {R"({"type":"always-on-top","value":"true"})", R"({"type":"always-on-top","value":1})",
        R"({"type":"always-on-top","value":null})", R"({"type":"always-on-top","value":false})",
        R"({"type":"always-on-top"})"}) {
    // Pins the window again at the start of each round, since the round before left it unpinned.
    call_in_progress(true);
    ASSERT_TRUE(host.above(kCallControlWindow));
    ASSERT_TRUE(act(pin).ok);
    EXPECT_FALSE(host.above(kCallControlWindow)) << pin;
    EXPECT_EQ(current().value.at("alwaysOnTop"), false) << pin;
  }
}

// A pin does its work on the call window, so a missing main window only drops the forward. Other
// actions exist only to be forwarded and fail in that case.
TEST_F(RelayTest, PinWithoutAMainWindowTakesEffectAndIsNotForwarded) {
  call_in_progress();
  host.windows.erase(kMainWindow);
  ASSERT_TRUE(act(R"({"type":"always-on-top","value":true})").ok);
  EXPECT_TRUE(host.above(kCallControlWindow));
  EXPECT_TRUE(host.payloads_of(kActionEvent).empty());
}

TEST_F(RelayTest, PinBeforeAnyCallCreatesTheWindowHiddenAndOnlyForwards) {
  ASSERT_TRUE(act(R"({"type":"always-on-top","value":true})").ok);
  EXPECT_FALSE(host.visible(kCallControlWindow));
  EXPECT_TRUE(host.above(kCallControlWindow));
  // With no call stored there is no snapshot to update or resend, and the pin must not create one.
  EXPECT_TRUE(host.payloads_of(kSnapshotEvent).empty());
  EXPECT_EQ(host.payloads_of(kActionEvent).size(), 1u);
  EXPECT_TRUE(current().value.is_null());
}

TEST_F(RelayTest, AFailingResendOfThePinnedSnapshotIsNotForwarded) {
  call_in_progress();
  host.fail["emit call-surface:snapshot"] = "bridge closed";
  auto answer = act(R"({"type":"always-on-top","value":true})");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "bridge closed");
  EXPECT_TRUE(host.payloads_of(kActionEvent).empty());
  // The window was pinned before the emit failed, and the failure does not undo it.
  EXPECT_TRUE(host.above(kCallControlWindow));
  EXPECT_TRUE(current().ok) << "a failing emit is an answer, not a broken state";
}

TEST_F(RelayTest, OtherActionsRaiseAndFocusTheMainWindowThenReachItUnchanged) {
  call_in_progress();
  ASSERT_TRUE(host.hide(kMainWindow));  // closed by the user
  // The shape of an action counts as well as its words: a bare "always-on-top" string is not a
  // pin, and an object of type call-control-ready is not the ready signal. Both are forwarded like
  // any other value.
  for (const char* action : {R"("hangup")", R"("answer")", R"("always-on-top")",
                             R"({"type":"call-control-ready"})", R"([1,{"a":null}])", "42.5"}) {
    host.forget();
    ASSERT_TRUE(act(action).ok) << action;
    // Only the first round starts with the main window hidden. The later rounds expect the same
    // log, so show is issued even when the window is already visible.
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"show main", "focus main", "emit call-surface:action"}))
        << action;
    ASSERT_EQ(host.payloads_of(kActionEvent).size(), 1u);
    EXPECT_EQ(host.payloads_of(kActionEvent)[0], Json::parse(action));
    EXPECT_TRUE(host.visible(kMainWindow));
    EXPECT_EQ(host.focused, kMainWindow);
  }
}

TEST_F(RelayTest, AForwardedActionWithoutAMainWindowFailsAndEmitsNothing) {
  host.windows.erase(kMainWindow);
  auto answer = act(R"("decline")");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "main window unavailable");
  EXPECT_TRUE(host.emitted.empty());
}

TEST_F(RelayTest, AFailingShowOfTheMainWindowStopsTheForward) {
  host.fail["show main"] = "main window is gone";
  auto answer = act(R"("toggle-mute")");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "main window is gone");
  // Focus and emit come after show, so neither is tried once show fails.
  EXPECT_EQ(host.log, (std::vector<std::string>{"show main"}));
}

TEST_F(RelayTest, ABrokenStateAnswersUnavailableFromEveryCommandThatTakesTheLock) {
  break_the_state();
  const std::string unavailable = "call surface state unavailable";

  // Both kinds of update are refused: storing a new call and clearing the old one.
  for (const std::string& snapshot : {snapshot_text("incoming", "incoming"), std::string("null")}) {
    auto answer = update(snapshot);
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, unavailable);
  }
  EXPECT_TRUE(host.log.empty()) << "no window changes on a broken state";
  EXPECT_EQ(current().error, unavailable);

  // Hidden first, so that a ready signal that still showed the window would be noticed.
  ASSERT_TRUE(host.hide(kCallControlWindow));
  EXPECT_EQ(act(R"("call-control-ready")").error, unavailable);
  EXPECT_FALSE(host.visible(kCallControlWindow));

  // The pin reaches the window before the lock, and stops there.
  EXPECT_EQ(act(R"({"type":"always-on-top","value":true})").error, unavailable);
  EXPECT_TRUE(host.above(kCallControlWindow));
  EXPECT_TRUE(host.emitted.empty());

  // Forwarding never reads the state, so the main window still gets its actions.
  EXPECT_TRUE(act(R"("hangup")").ok);
  // Answers false although a call was stored before the state broke.
  EXPECT_FALSE(state.holds_snapshot());
}

}  // namespace
}  // namespace orvane::relay
