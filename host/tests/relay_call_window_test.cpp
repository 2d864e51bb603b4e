// Window tests of real calls in the host's own engine: the program's start-up with the relay and
// the tray wired in, the production web client (built for a fake service as its API origin and
// served as the static host serves it), and the provider's real SDK in the page, talking over
// TLS to the relay double on loopback. The engine is told, in these tests only, to take the relay
// host for 127.0.0.1, to accept the relay's throwaway certificate, and to use fake audio devices.
// Run under `dbus-run-session -- xvfb-run -a`.
//
// The tests run inside the application's event loop in the order written: a member's first
// journey (the sign-in screen, the preview, signing in, a call), then calls followed through the
// call-control window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "runtime/qt/qt_runtime.h"
#include "support/host_run.h"
#include "support/node_fixture.h"
#include "support/page_driver.h"

namespace orvane {
namespace {

using runtime::Json;
using testing::pump_until;

constexpr const char* kPassword = "correct horse battery";
constexpr const char* kMara = "+13125550142";
constexpr const char* kCaller = "+13125550177";

struct Run {
  Json places;  // the fixture's places: app, api, relayHost, relayPort, proxyPort, spki
  testing::NodeFixture* fixture = nullptr;
  testing::HostUnderTest host;
  explicit Run(Json given, testing::NodeFixture& far_side)
      : places(std::move(given)), fixture(&far_side), host(places["app"].get<std::string>()) {}
  [[nodiscard]] std::string app(const std::string& path = "/") const {
    return places["app"].get<std::string>() + path;
  }
};

Run* run = nullptr;

testing::PageDriver& pages() {
  return run->host.pages;
}

// The machine running these is small and busy: every wait is long, none is an assertion.
bool eventually(const std::function<bool()>& done) {
  return pump_until(done, std::chrono::seconds(90));
}

// Asks the far side (fake service, relay double); fails the test when it cannot answer.
Json ask(const std::string& op, Json fields = Json::object()) {
  auto answer = run->fixture->ask(op, std::move(fields));
  EXPECT_TRUE(answer.ok()) << answer.error().message;
  return answer ? *answer : Json(nullptr);
}

Json fake(const std::string& method, const std::string& path, Json body = nullptr) {
  Json fields{{"method", method}, {"path", path}};
  if (!body.is_null()) fields["body"] = std::move(body);
  return ask("fake", std::move(fields));
}

// The relay double's requests with `method` (for one call when `call_id` is given).
Json relay_requests(const std::string& method, const std::string& call_id = "") {
  Json all = ask("requests", {{"method", method}});
  if (call_id.empty() || !all.is_array()) return all;
  Json chosen = Json::array();
  for (const Json& request : all)
    if (request["callID"] == call_id) chosen.push_back(request);
  return chosen;
}

// Waits for the relay double to receive `method` (for one call when `call_id` is given).
Json relay_request(const std::string& method, const std::string& call_id = "") {
  Json fields{{"method", method}};
  if (!call_id.empty()) fields["callID"] = call_id;
  return ask("request", std::move(fields));
}

// What a window's page shows, for a failure's message.
std::string text_of(std::string_view label) {
  auto text = pages().eval(label, "return document.body.innerText;");
  return text && text->is_string() ? text->get<std::string>() : "(no answer)";
}

bool visible(std::string_view label) {
  runtime::Window* window = run->host.runtime.find_window(label);
  return window != nullptr && window->state().value().visible;
}

// Types into the page's input named `name` the way React hears typing.
void type_into(const std::string& name, const std::string& text) {
  EXPECT_EQ(pages().value("main", "const input = document.querySelector('input[name=' + " +
                                      Json(name).dump() +
                                      " + ']'); if (!input) return false;"
                                      "Object.getOwnPropertyDescriptor(HTMLInputElement."
                                      "prototype, 'value').set.call(input, " +
                                      Json(text).dump() +
                                      ");"
                                      "input.dispatchEvent(new Event('input', {bubbles: true}));"
                                      "return true;"),
            true)
      << "no input named " << name;
}

void dial(const std::string& digits) {
  for (const char digit : digits) pages().press("main", std::string("Dial ") + digit);
}

bool main_at(const std::string& path) {
  return pages().holds("main", "return location.pathname === " + Json(path).dump() + ";");
}

constexpr const char* kDockShown =
    "return !!document.querySelector('section[aria-label=\"Active call\"]');";

// The dialer's status line of the call in progress (the engine's status in capitals).
bool dialer_says(const std::string& status) {
  return pages().holds("main",
                       "return [...document.querySelectorAll('main *')].some((e) => "
                       "e.children.length === 0 && e.textContent.trim() === " +
                           Json(status).dump() + ");");
}

// Keeps every microphone stream the page asks for from now on, to tell what still captures.
constexpr const char* kRecordCaptures =
    "const media = navigator.mediaDevices; const ask = media.getUserMedia.bind(media);"
    "window.__captures = [];"
    "media.getUserMedia = async (constraints) => {"
    "  const stream = await ask(constraints); window.__captures.push(stream); return stream; };"
    "return true;";
// How many of the recorded streams' audio tracks still capture.
constexpr const char* kLiveCaptures =
    "return (window.__captures ?? []).flatMap((s) => s.getAudioTracks())"
    ".filter((t) => t.readyState === 'live').length;";

// The carrier says the outbound call was answered (only the carrier says connected).
void carrier_answers(const Json& call) {
  fake("POST", "call-status",
       {{"call_id", call["userVariables"]["orvane_call_id"]}, {"normalized_status", "answered"}});
}

// --- A member's first journey in the host's window. ---------------------------------------

TEST(FirstJourney, TheSignInScreenLeadsToThePreviewAndBack) {
  ASSERT_TRUE(pages().loaded("main", run->app()));
  ASSERT_TRUE(eventually([] { return pages().shows("main", "Log in to your number"); }));

  pages().press("main", "Find it here.");
  // The sign-in screen has an acknowledgment of its own: wait for the preview's screen.
  ASSERT_TRUE(eventually([] { return pages().shows("main", "Open app preview"); }));
  ASSERT_TRUE(eventually([] { return pages().offers("main", "Usage acknowledgment"); }));
  pages().press("main", "Usage acknowledgment");
  ASSERT_TRUE(eventually([] { return pages().offers("main", "Open app preview"); }));
  pages().press("main", "Open app preview");
  ASSERT_TRUE(eventually([] { return main_at("/contacts"); }));
  EXPECT_TRUE(eventually([] { return pages().shows("main", "Preview"); }));

  // Leaving the preview from Settings brings the sign-in screen back.
  ASSERT_TRUE(eventually([] {
    return pages().holds("main",
                         "const link = [...document.querySelectorAll('nav[aria-label=Primary] "
                         "a')].find((a) => a.textContent.trim() === 'Settings');"
                         "if (!link) return false; link.click(); return true;");
  }));
  ASSERT_TRUE(eventually([] { return pages().offers("main", "Exit Preview"); }));
  pages().press("main", "Exit Preview");
  ASSERT_TRUE(eventually([] { return pages().shows("main", "Log in to your number"); }));
  EXPECT_EQ(pages().value("main", "return localStorage.getItem('orv_preview_active');"), nullptr);
}

TEST(FirstJourney, TheMemberSignsInAgainstTheService) {
  fake("POST", "reset");
  // The tab keeps the preview's mode until the member asks for the app itself.
  pages().window("main").load(run->app("/?mode=app"));
  ASSERT_TRUE(pages().loaded("main", run->app("/?mode=app")));
  ASSERT_TRUE(eventually([] { return pages().offers("main", "Usage acknowledgment"); }));
  EXPECT_FALSE(pages().shows("main", "not connected in this preview"));
  type_into("username", "river");
  type_into("password", kPassword);
  pages().press("main", "Usage acknowledgment");
  ASSERT_TRUE(eventually([] { return pages().offers("main", "Log in"); }));
  pages().press("main", "Log in");
  ASSERT_TRUE(eventually([] { return !pages().shows("main", "Log in to your number"); }))
      << text_of("main");

  // The request went through the host's fetch bridge to the service, with what was typed.
  const Json requests = fake("GET", "requests")["requests"];
  Json logins = Json::array();
  for (const Json& request : requests)
    if (request["path"] == "/api/auth/login") logins.push_back(request["body"]);
  ASSERT_EQ(logins.size(), 1u) << requests.dump();
  EXPECT_EQ(logins[0]["username"], "river");
  EXPECT_EQ(logins[0]["password"], kPassword);
  EXPECT_TRUE(pages().holds("main",
                            "return !!localStorage.getItem('orv_token') || "
                            "!!sessionStorage.getItem('orv_token');"));
}

TEST(FirstJourney, TheMemberEnablesCallingAndPlacesACall) {
  ASSERT_TRUE(eventually([] {
    return pages().holds("main",
                         "const link = [...document.querySelectorAll('nav[aria-label=Primary] "
                         "a')].find((a) => a.textContent.trim() === 'Call');"
                         "if (!link) return false; link.click(); return true;");
  }));
  ASSERT_TRUE(eventually([] { return pages().offers("main", "Enable calling"); }));
  pages().press("main", "Enable calling");
  ASSERT_TRUE(eventually([] {
    return pages().holds("main",
                         "return !!document.querySelector('button[aria-label=\"Start "
                         "call\"]');");
  })) << "the SDK registered at the relay over TLS";
  EXPECT_EQ(relay_requests("signalwire.connect").size(), 1u);
  EXPECT_EQ(relay_requests("subscriber.online").size(), 1u);

  dial("3125550142");
  ASSERT_TRUE(eventually([] { return pages().offers("main", "Start call"); }));
  pages().press("main", "Start call");
  const Json call = ask("nextCall");
  ASSERT_TRUE(call.is_object());
  const std::string call_id = call["callID"];
  const std::string service_id = call["userVariables"]["orvane_call_id"];
  EXPECT_EQ(call["to"], "gw-" + service_id + "@fake.example") << "the service authorised it";
  ask("ring", {{"callID", call_id}});
  ask("pickUp", {{"callID", call_id}});
  carrier_answers(call);
  ASSERT_TRUE(eventually([] { return dialer_says("CONNECTED"); }));

  pages().press("main", "Hang up");
  EXPECT_FALSE(relay_request("verto.bye", call_id).is_null());
  EXPECT_TRUE(eventually([] { return !pages().holds("main", kDockShown); }));
}

// --- Calls followed through the call-control window. ---------------------------------------

TEST(CallsOverTheRelay, AMemberWithAStoredTokenEnablesCalling) {
  // As a kept login: the service's token in storage, the Call screen opened afresh.
  fake("POST", "reset");
  const std::string token = fake("POST", "token", {{"username", "river"}})["token"];
  // The dial pad keeps the number of the journey's call for the tab: start from nothing.
  ASSERT_EQ(pages().value("main", "localStorage.setItem('orv_token', " + Json(token).dump() +
                                      "); sessionStorage.removeItem('orv_dialer_number');"
                                      "return localStorage.getItem('orv_token');"),
            token);
  pages().window("main").load(run->app("/dialer"));
  ASSERT_TRUE(pages().loaded("main", run->app("/dialer")));
  const int sockets_before = ask("sockets").get<int>();
  const std::size_t online_before = relay_requests("subscriber.online").size();
  ASSERT_TRUE(eventually([] { return pages().offers("main", "Enable calling"); }));
  ASSERT_EQ(pages().value("main", kRecordCaptures), true);
  pages().press("main", "Enable calling");
  ASSERT_TRUE(eventually([] {
    return pages().holds("main",
                         "return !!document.querySelector('button[aria-label=\"Start call\"]');");
  })) << "the SDK registered at the relay again";
  EXPECT_EQ(ask("sockets").get<int>(), sockets_before + 1) << "a new relay session";
  EXPECT_EQ(relay_requests("subscriber.online").size(), online_before + 1);
  // The companion grants its own pages the microphone: the one checked by Enable calling is let
  // go at once, and nothing captures between calls.
  EXPECT_GE(pages().value("main", "return window.__captures.length;"), 1);
  EXPECT_TRUE(eventually([] { return pages().value("main", kLiveCaptures) == 0; }));
}

std::string outbound_call;

TEST(CallsOverTheRelay, APlacedCallIsFollowedByTheCallControlWindow) {
  dial("3125550142");
  ASSERT_TRUE(eventually([] { return pages().offers("main", "Start call"); }));
  pages().press("main", "Start call");
  const Json call = ask("nextCall");
  ASSERT_TRUE(call.is_object());
  outbound_call = call["callID"];
  ask("ring", {{"callID", outbound_call}});
  ASSERT_TRUE(eventually([] { return visible("call-control"); }))
      << "the window comes up for a ringing call";
  ASSERT_TRUE(eventually([] { return pages().shows("call-control", "Call in progress"); }));
  EXPECT_TRUE(eventually([] { return pages().shows("call-control", "Ringing"); }));
  EXPECT_TRUE(pages().shows("call-control", kMara)) << text_of("call-control");

  ask("pickUp", {{"callID", outbound_call}});
  carrier_answers(call);
  ASSERT_TRUE(eventually([] { return dialer_says("CONNECTED"); }));
  EXPECT_EQ(pages().value("main", kLiveCaptures), 1) << "the call captures its own input";
  EXPECT_TRUE(eventually([] { return pages().shows("call-control", "Connected"); }));
  EXPECT_TRUE(pages().offers("call-control", "Mute"));
  EXPECT_TRUE(pages().offers("call-control", "End"));
}

TEST(CallsOverTheRelay, MuteInTheCallControlWindowMutesTheCallAtTheRelay) {
  ASSERT_FALSE(outbound_call.empty());
  pages().press("call-control", "Mute");
  const Json muted = relay_request("call.mute");
  ASSERT_TRUE(muted.is_object());
  EXPECT_EQ(muted["params"]["channels"], Json::array({"audio"})) << muted.dump();
  ASSERT_TRUE(eventually([] { return pages().offers("call-control", "Unmute"); }));
  EXPECT_TRUE(eventually([] { return pages().offers("main", "Unmute call"); }))
      << "the main window's dock shows the same call";

  pages().press("call-control", "Unmute");
  EXPECT_TRUE(relay_request("call.unmute").is_object());
  EXPECT_TRUE(eventually([] { return pages().offers("call-control", "Mute"); }));
  EXPECT_TRUE(eventually([] { return pages().offers("main", "Mute call"); }));
}

TEST(CallsOverTheRelay, TheTonePadsDigitsReachTheRelayAsTones) {
  ASSERT_TRUE(eventually([] {
    return pages().holds("main",
                         "const pad = document.querySelector('button[aria-label=Keypad]');"
                         "if (!pad) return false; pad.click(); return true;");
  }));
  ASSERT_TRUE(eventually([] { return pages().offers("main", "Send 1"); }));
  for (const char* key : {"Send 1", "Send #", "Send 0"}) pages().press("main", key);
  ASSERT_TRUE(eventually([] {
    return pages().holds("main",
                         "const keys = document.querySelector('output[aria-label=\"Keys "
                         "sent\"]'); return !!keys && keys.textContent === '1#0';");
  }));
  ASSERT_TRUE(eventually([] { return relay_requests("verto.info", outbound_call).size() == 3; }));
  Json tones = Json::array();
  for (const Json& info : relay_requests("verto.info", outbound_call))
    tones.push_back(info["params"]["dtmf"]);
  EXPECT_EQ(tones, Json::array({"1", "#", "0"}));
  pages().press("main", "Close keypad");
  EXPECT_TRUE(eventually([] { return !pages().offers("main", "Send 1"); }));
}

TEST(CallsOverTheRelay, SpeakerChoiceListsTheOutputsAndRoutesTheCall) {
  // What the engine itself lists, to compare the menu with.
  const Json outputs = pages().value(
      "main",
      "return (await navigator.mediaDevices.enumerateDevices()).filter((d) => d.kind === "
      "'audiooutput').map((d) => ({id: d.deviceId, label: d.label}));");
  ASSERT_TRUE(outputs.is_array());
  ASSERT_GE(outputs.size(), 2u) << "fake devices give more than one output: " << outputs.dump();
  // The call's audio element lives outside the document: watch where elements are routed.
  ASSERT_EQ(pages().value("main",
                          "window.__sinks = []; const route = HTMLMediaElement.prototype.setSinkId;"
                          "HTMLMediaElement.prototype.setSinkId = function (id) {"
                          "  window.__sinks.push({element: this, sinkId: id});"
                          "  return route.call(this, id); };"
                          "return typeof route;"),
            "function")
      << "the engine can route a page's audio";

  ASSERT_TRUE(eventually([] {
    return pages().holds("main",
                         "const b = document.querySelector('button[aria-label=\"Choose "
                         "speaker\"]'); if (!b) return false; b.click(); return true;");
  }));
  ASSERT_TRUE(eventually([] {
    return pages().holds("main",
                         "return !!document.querySelector('ul[aria-label=\"Audio "
                         "outputs\"] button');");
  }));
  const Json listed =
      pages().value("main",
                    "return [...document.querySelectorAll('ul[aria-label=\"Audio outputs\"] "
                    "button')].map((b) => b.textContent.trim());");
  Json expected = Json::array();
  for (const Json& output : outputs) expected.push_back(output["label"]);
  EXPECT_EQ(listed, expected);

  const Json chosen = outputs[1];
  pages().press("main", chosen["label"].get<std::string>());
  ASSERT_TRUE(eventually([] {
    return !pages().holds("main",
                          "return !!document.querySelector('ul[aria-label=\"Audio "
                          "outputs\"]');");
  }));
  // Asked for the chosen output, and the engine applied it to the call's audio.
  const std::string routed =
      "return window.__sinks.filter((s) => s.element.srcObject instanceof MediaStream)"
      ".map((s) => [s.sinkId, s.element.sinkId]);";
  const Json both = Json::array({chosen["id"], chosen["id"]});
  EXPECT_TRUE(eventually([&] { return pages().value("main", routed) == Json::array({both}); }))
      << pages().value("main", routed).dump();
  EXPECT_EQ(pages().value("main", "return localStorage.getItem('orv_speaker_device_v1');"),
            chosen["id"]);

  // The speaker button takes the call back to the default output.
  pages().press("main", "Use default speaker");
  EXPECT_TRUE(eventually([&] {
    const Json all = pages().value("main", routed);
    return all.is_array() && !all.empty() && all.back() == Json::array({"", ""});
  })) << pages().value("main", routed).dump();
}

TEST(CallsOverTheRelay, EndInTheCallControlWindowHangsUpAtTheRelay) {
  ASSERT_FALSE(outbound_call.empty());
  pages().press("call-control", "End");
  EXPECT_TRUE(relay_request("verto.bye", outbound_call).is_object());
  EXPECT_TRUE(eventually([] { return !visible("call-control"); }));
  EXPECT_TRUE(eventually([] { return !pages().holds("main", kDockShown); }));
  EXPECT_EQ(ask("call", {{"callID", outbound_call}})["state"], "ended");
  EXPECT_TRUE(eventually([] { return pages().value("main", kLiveCaptures) == 0; }))
      << "the ended call's input is let go";
}

TEST(CallsOverTheRelay, AnOfferIsAnsweredInTheCallControlWindowUntilTheCallerHangsUp) {
  const std::string offered = ask("offer", {{"from", kCaller}});
  ASSERT_TRUE(eventually([] { return visible("call-control"); }));
  ASSERT_TRUE(eventually([] { return pages().shows("call-control", "Incoming call"); }));
  EXPECT_TRUE(pages().shows("call-control", kCaller));
  EXPECT_TRUE(eventually([] { return pages().shows("main", kCaller); })) << "the main window too";

  pages().press("call-control", "Answer");
  EXPECT_TRUE(relay_request("verto.answer", offered).is_object());
  ASSERT_TRUE(eventually([] { return pages().shows("call-control", "Call in progress"); }));
  EXPECT_TRUE(eventually([] { return pages().offers("call-control", "Mute"); }));
  EXPECT_TRUE(eventually([] {
    return pages().holds("main",
                         "const dock = document.querySelector('section[aria-label=\"Active "
                         "call\"]'); return !!dock && /Connected/.test(dock.textContent);");
  }));

  ask("hangUp", {{"callID", offered}});
  EXPECT_TRUE(eventually([] { return !visible("call-control"); }));
  EXPECT_TRUE(eventually([] { return !pages().holds("main", kDockShown); }));
  EXPECT_TRUE(relay_requests("verto.bye", offered).empty()) << "the caller ended it, not us";
  EXPECT_TRUE(eventually([] { return pages().value("main", kLiveCaptures) == 0; }));
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
  using namespace orvane;
  ::testing::InitGoogleTest(&argc, argv);
  orvane::testing::NodeFixture fixture;
  // The fixture builds the web client first: on a busy machine that takes a while.
  auto places = fixture.start(ORVANE_NODE, {ORVANE_CALL_FIXTURE}, std::chrono::minutes(10));
  if (!places) {
    std::cerr << "the call fixture did not start: " << places.error().message << "\n";
    return 1;
  }
  // The engine's switches for these tests only: the relay host through the fixture's tunnel to
  // its TLS server (loopback never goes through a proxy: the app and the service stay direct),
  // its certificate accepted by its key, and fake audio devices that need no one to allow them.
  const std::string flags =
      "--proxy-server=http://127.0.0.1:" + std::to_string((*places)["proxyPort"].get<int>()) +
      " --ignore-certificate-errors-spki-list=" + (*places)["spki"].get<std::string>() +
      " --use-fake-device-for-media-stream --use-fake-ui-for-media-stream";
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);

  Run state(*places, fixture);
  run = &state;
  return state.host.run_tests(
      {state.app(""), (*places)["api"].get<std::string>(), "signalwire.com"}, 0);
}
