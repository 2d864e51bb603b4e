// orvane_flood_probe: how long the main window's page waits for its IPC calls while a page of
// another origin tries to flood the host's message channel with forged 27 MB calls (it has
// neither the channel nor the bridge token). That page sits in a second window: a frame inside
// the main page would share the page's web process and script thread, and the figure would then
// time that thread, not the host's. The host starts as the program does, on loopback servers.
// Prints
//   flood <worst ms> <median ms> <calls measured> <forged calls tried> <of those, answered>
// and ends by itself; status 1 with a line on standard error when it could not measure.
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/linux_platform.h"
#include "app/startup.h"
#include "runtime/qt/qt_runtime.h"
#include "support/event_loop.h"
#include "support/loopback_server.h"

namespace {

using orvane::runtime::Json;
using orvane::testing::HttpExchange;
using orvane::testing::HttpReply;
using orvane::testing::LoopbackServer;
using orvane::testing::pump_until;

// Several forged calls in flight at once, each sent once the last has settled, by every way a
// page of another origin has: the host's message channel if its world has one, and the calls the
// bridge hands to the host's relay. The page's title counts calls tried and calls the host
// answered.
constexpr const char* kFloodPage = R"(<!doctype html><html><body><script>
const forged = '{"token":"forged","cmd":"event_emit","args":{"event":"x","payload":"' +
  'x'.repeat(27 * 1024 * 1024) + '"}}';
const channel = window.qt && window.qt.webChannelTransport;
let tried = 0;
let answered = 0;
async function flood() {
  for (;;) {
    tried += 1;
    if (channel) {
      try { channel.send(forged); answered += 1; } catch (e) {}
      await new Promise((r) => setTimeout(r, 0));
    } else {
      document.dispatchEvent(new CustomEvent('orvane-ipc-call', { detail: '1\n' + forged, cancelable: true }));
      await new Promise((r) => setTimeout(r, 0));
    }
    document.title = tried + ' ' + answered;
  }
}
for (let i = 0; i < 3; i += 1) flood();
</script></body></html>)";

constexpr const char* kMeasure = R"(
const ipc = window.__ORVANE_IPC__;
const times = [];
const until = performance.now() + 5000;
while (performance.now() < until) {
  const start = performance.now();
  await ipc.invoke('event_unlisten', { event: 'flood-probe', handler: 1 });
  times.push(performance.now() - start);
  await new Promise((r) => setTimeout(r, 25));
}
times.sort((a, b) => a - b);
return { worst: times.at(-1), median: times[times.length >> 1], calls: times.length };
)";

int give_up(const std::string& why) {
  std::cerr << "flood probe: " << why << std::endl;
  return 1;
}

}  // namespace

int main() {
  using namespace orvane;
  LoopbackServer foreign([](const HttpExchange&) {
    return HttpReply{200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, {kFloodPage}};
  });
  const std::string frame = foreign.origin() + "/flood";
  LoopbackServer app_server([&frame](const HttpExchange&) {
    return HttpReply{200,
                     "OK",
                     {{"Content-Type", "text/html; charset=utf-8"}},
                     {"<!doctype html><html><body>main</body></html>"}};
  });
  LoopbackServer api([](const HttpExchange&) { return HttpReply{404, "Not Found", {}, {"{}"}}; });

  runtime::qt::QtRuntime host;
  app::Platform platform = app::linux_platform(host);
  auto prepared = app::prepare_host({app_server.origin(), api.origin(), "voice.test"}, platform);
  if (!prepared) return give_up(prepared.error().message);
  if (auto started = host.start((*prepared)->run_settings); !started)
    return give_up(started.error().message);

  // Answers the value of a script in the main window's page, pumping the event loop meanwhile.
  const auto evaluate = [&host](const std::string& script, std::chrono::seconds wait,
                                std::string_view label = "main") {
    std::optional<Result<Json>> answer;
    host.evaluate(label, script, [&](Result<Json> value) { answer.emplace(std::move(value)); });
    if (!pump_until([&] { return answer.has_value(); }, wait)) answer.emplace(fail("no answer"));
    return std::move(*answer);
  };
  const std::string ready = "return location.href === " + Json(app_server.origin() + "/").dump() +
                            " && document.readyState === 'complete';";
  const bool loaded = pump_until(
      [&] {
        auto answer = evaluate(ready, std::chrono::seconds(5));
        return answer && *answer == true;
      },
      std::chrono::seconds(30));
  if (!loaded) return give_up("the main window did not load its page");
  runtime::WindowSettings flooding;
  flooding.label = "flood";
  flooding.url = frame;
  flooding.title = "flood";
  flooding.inner_size = {300, 200};
  auto created = host.create_window(flooding);
  if (!created) return give_up(created.error().message);
  // How many forged calls the flooding page has tried and the host has answered so far.
  const auto counts = [&] {
    auto title = evaluate("return document.title.split(' ').map(Number);", std::chrono::seconds(30),
                          "flood");
    return title && title->is_array() && title->size() == 2
               ? std::pair{(*title)[0].get<int>(), (*title)[1].get<int>()}
               : std::pair{0, 0};
  };
  if (!pump_until([&] { return counts().first >= 1; }, std::chrono::seconds(60)))
    return give_up("the flooding page did not start");
  const auto before = counts();
  std::optional<Result<Json>> answer = evaluate(kMeasure, std::chrono::seconds(90));
  if (!*answer) return give_up(answer->error().message);
  const Json& figures = **answer;
  const auto after = counts();
  std::cout << "flood " << figures["worst"].get<double>() << " " << figures["median"].get<double>()
            << " " << figures["calls"] << " " << after.first - before.first << " "
            << after.second - before.second << std::endl;
  return 0;
}
