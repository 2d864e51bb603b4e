// The packaged client at the local origin: under its content security policy, fetching through
// its own fetch module, its placeholder painted early, deep links and the not-found page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "assets/asset_table.h"
#include "support/window_host.h"

namespace orvane {
namespace {

using runtime::Json;
using ::testing::HasSubstr;
using testing::host;
using testing::open_window;
using testing::pages;
using testing::pump_until;

// The client has rendered over the page's loading placeholder.
constexpr const char* kClientRendered =
    "const root = document.getElementById('root');"
    "return !!root && root.children.length > 0 && !root.textContent.includes('Loading Orvane');";

// Loads an address of the local origin in the call-control window, one permitted to call.
bool open_packaged(const std::string& url) {
  runtime::Window* window = host->runtime.find_window("call-control");
  if (window == nullptr) {
    runtime::WindowSettings settings;
    settings.label = "call-control";
    settings.url = url;
    settings.title = "Orvane call";
    settings.inner_size = {460, 760};
    if (!host->runtime.create_window(settings).ok()) return false;
  } else {
    (void)window->show();
    pages().window("call-control").load(url);
  }
  return pages().loaded("call-control", url);
}

TEST(PackagedClient, LoadsAtTheLocalOriginUnderTheContentSecurityPolicy) {
  ASSERT_TRUE(open_packaged("orvane://localhost/"));
  EXPECT_EQ(pages().value("call-control", "return [location.origin, isSecureContext];"),
            Json::array({"orvane://localhost", true}));
  EXPECT_EQ(pages().value("call-control", "return typeof window.__ORVANE_IPC__;"), "object");
  EXPECT_TRUE(pump_until([] { return pages().holds("call-control", kClientRendered); }));
  EXPECT_THAT(pages().value("call-control", "return document.body.textContent;").get<std::string>(),
              ::testing::Not(HasSubstr("Orvane crashed")));
  // The policy came with the page: it has no 'unsafe-eval'.
  EXPECT_EQ(pages().value("call-control",
                          "try { eval('1'); return 'evaluated'; } catch (e) { return e.name; }"),
            "EvalError");
}

// The client's own fetch module, as the build packed it. (Imported by full address: a script the
// host evaluates has no base address to resolve a path against.)
std::string packaged_module(std::string_view prefix) {
  for (const assets::AssetFile& file : assets::packaged_assets().files) {
    if (file.path.starts_with(prefix) && file.path.ends_with(".js")) return std::string(file.path);
  }
  ADD_FAILURE() << "the web build has no module " << prefix << "*.js";
  return "";
}

TEST(PackagedClient, FetchesFromTheApiOriginWithItsOwnFetchModule) {
  const std::string module = packaged_module("/assets/http-");
  const Json answer = pages().value(
      "call-control",
      "const { hostFetch } = await import(location.origin + '" + module +
          "');"
          "const response = await hostFetch('" +
          host->api->origin() +
          "/api/echo', {method: 'POST',"
          "  headers: {Authorization: 'Bearer t0k'}, body: JSON.stringify({a: 1})});"
          "const copy = response.clone();"
          "return {status: response.status, ok: response.ok, url: response.url, echo: await "
          "response.json(),"
          "  copy: [copy.status, copy.statusText, copy.url, copy.headers.get('x-echo')]};");
  EXPECT_EQ(answer["status"], 200);
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["url"], host->api->origin() + "/api/echo");
  EXPECT_EQ(answer["echo"], (Json{{"method", "POST"},
                                  {"authorization", "Bearer t0k"},
                                  {"contentType", "text/plain;charset=UTF-8"},
                                  {"body", "{\"a\":1}"}}));
  EXPECT_EQ(answer["copy"], Json::array({200, "OK", host->api->origin() + "/api/echo", "1"}));
}

TEST(PackagedClient, EndsTheBodyWithRequestCancelledWhenTheReadIsAborted) {
  const std::string module = packaged_module("/assets/http-");
  const std::size_t before = host->host->fetch_bridge->open_requests();
  const Json answer = pages().value(
      "call-control",
      "const { hostFetch } = await import(location.origin + '" + module +
          "');"
          "const controller = new AbortController();"
          "const response = await hostFetch('" +
          host->api->origin() +
          "/api/held', {signal: controller.signal});"
          "const reader = response.body.getReader();"
          "const first = new TextDecoder().decode((await reader.read()).value);"
          "const waiting = reader.read(); controller.abort();"
          "try { await waiting; return {first, error: 'none'}; }"
          "catch (e) { return {first, error: e.message, isError: e instanceof Error}; }");
  EXPECT_EQ(answer, (Json{{"first", "first"}, {"error", "Request cancelled"}, {"isError", true}}));
  EXPECT_TRUE(pump_until([&] { return host->host->fetch_bridge->open_requests() == before; }));
}

TEST(PackagedClient, KeepsFetchingAfterHundredsOfRefusedResponsesLeftUnread) {
  // A page that never reads or cancels the refused answers of its event stream, for hours.
  const std::string module = packaged_module("/assets/http-");
  for (int batch = 0; batch < 4; ++batch) {  // 400 in all, in batches that each finish in time
    ASSERT_EQ(pages().value("call-control",
                            "const { hostFetch } = await import(location.origin + '" + module +
                                "');"
                                "for (let i = 0; i < 100; i += 1) {"
                                "  const refused = await hostFetch('" +
                                host->api->origin() +
                                "/api/events-refused');"
                                "  if (refused.status !== 401) return 'refused with ' + "
                                "refused.status; }"
                                "return 'refused';"),
              "refused");
  }
  const Json answer =
      pages().value("call-control",
                    "const { hostFetch } = await import(location.origin + '" + module +
                        "');"
                        "try { const response = await hostFetch('" +
                        host->api->origin() +
                        "/api/echo', {method: 'POST', body: '{}'});"
                        "  return {status: response.status, body: (await response.json()).body}; }"
                        "catch (e) { return String(e); }");
  EXPECT_EQ(answer, (Json{{"status", 200}, {"body", "{}"}}));
}

TEST(PackagedClient, PaintsItsPlaceholderWhileTheClientScriptIsStillOnItsWay) {
  // An engine may hold a page's first paint until its scripts have run unless the page already
  // shows enough (WebKit waits for an image or a few hundred characters): the placeholder must,
  // or the window stays blank while the client starts.
  ASSERT_TRUE(open_window("held-client", host->app->origin() + "/held-client", {460, 760}));
  EXPECT_TRUE(pump_until([] {
    return pages().holds(
        "held-client", "return performance.getEntriesByName('first-contentful-paint').length > 0;");
  }));
  EXPECT_EQ(pages().value("held-client",
                          "return [document.getElementById('root').textContent, "
                          "window.__clientRan === undefined];"),
            Json::array({"Loading Orvane…", true}));

  host->client_script_gate.open();
  EXPECT_TRUE(
      pump_until([] { return pages().holds("held-client", "return window.__clientRan;"); }));
  (void)host->runtime.find_window("held-client")->hide();
}

TEST(PackagedClient, ShowsTheClientForADeepLinkAndTheNotFoundPageForAnUnknownPath) {
  ASSERT_TRUE(open_window("deep-link", "orvane://localhost/messages/12", {460, 760}));
  ASSERT_TRUE(pages().loaded("deep-link", "orvane://localhost/messages/12"));
  const Json page = pages().value(
      "deep-link",
      "return [document.title, !!document.querySelector('script[src*=\"/assets/app.js\"]')];");
  EXPECT_EQ(page[1], true);
  EXPECT_TRUE(pump_until([] { return pages().holds("deep-link", kClientRendered); }));

  ASSERT_TRUE(open_window("not-found", "orvane://localhost/no/such/place", {460, 760}));
  ASSERT_TRUE(pages().loaded("not-found", "orvane://localhost/no/such/place"));
  EXPECT_EQ(pages().value("not-found", "return document.title;"), "Not found | Orvane");
  (void)host->runtime.find_window("deep-link")->hide();
  (void)host->runtime.find_window("not-found")->hide();
}

}  // namespace
}  // namespace orvane
