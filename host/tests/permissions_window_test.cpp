// What reaches the host from where: nothing from a page or a frame of another origin, and no
// command from a window with another label.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/window_host.h"

namespace orvane {
namespace {

using runtime::Json;
using testing::call_every_command_script;
using testing::every_command;
using ::testing::HasSubstr;
using testing::host;
using testing::open_window;
using testing::pages;

TEST(Permissions, RefuseEveryCommandToAPageAtAnotherOrigin) {
  const std::string foreign = host->foreign_page->origin() + "/";
  pages().window("main").load(foreign);
  ASSERT_TRUE(pages().loaded("main", foreign));
  EXPECT_EQ(pages().value("main", "return typeof window.__ORVANE_IPC__;"), "undefined");

  // Nothing in the page's world reaches the host: there is no message channel, and no relay
  // takes a call handed over as the bridge hands them.
  EXPECT_EQ(pages().value("main", "return typeof (window.qt && window.qt.webChannelTransport);"),
            "undefined");
  EXPECT_EQ(pages().value("main",
                          "return document.dispatchEvent(new CustomEvent('orvane-ipc-call', "
                          "{detail: '1\\n{\"cmd\":\"window_show\",\"args\":{}}', "
                          "cancelable: true}));"),
            true);

  // Code that got into the relay's world anyway goes straight to the message channel, even with
  // the run's token in hand: the host checks the sender's origin itself.
  const Json answers = pages().value(
      "main",
      "const channel = await new Promise((resolve) => new QWebChannel(qt.webChannelTransport,"
      "  (c) => resolve(c.objects.orvane)));"
      "const waiting = {}; channel.answered.connect((id, text) => waiting[id](text));"
      "const post = (id, message) => new Promise((resolve) => { waiting[id] = resolve;"
      "  channel.post(id, message); });"
      "const out = []; let n = 0;"
      "for (const [cmd, args] of " +
          Json(every_command()).dump() +
          ") {"
          "  for (const token of ['guess', " +
          Json(host->runtime.bridge_token()).dump() +
          "]) {"
          "    n += 1; const text = await post(String(n), JSON.stringify({token, cmd, args}));"
          "    out.push(JSON.parse(text.slice(1))); } }"
          "return out;",
      runtime::qt::QtRuntime::bridge_world());
  ASSERT_EQ(answers.size(), 2 * host->runtime.command_names().size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    ASSERT_TRUE(answers[i].contains("err")) << answers[i];
    EXPECT_THAT(answers[i]["err"].get<std::string>(),
                HasSubstr(i % 2 == 0 ? "did not come through the host's bridge"
                                     : "not allowed from this page's origin"));
  }
  EXPECT_EQ(host->elsewhere->requests(), 0);

  ASSERT_TRUE(
      pages().eval("main", "location.href = '" + host->app->origin() + "/'; return null;").ok());
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
}

TEST(Permissions, GiveAFrameOfAnotherOriginInsideThePageNoWayToTheHost) {
  ASSERT_TRUE(pages().loaded("main", host->app->origin() + "/"));
  const Json found =
      pages().value("main",
                    "const report = new Promise((resolve) => window.addEventListener('message', "
                    "(event) => resolve(event.data), { once: true }));"
                    "const frame = document.createElement('iframe');"
                    "frame.src = " +
                        Json(host->foreign_page->origin() + "/frame-probe").dump() +
                        ";"
                        "document.body.append(frame);"
                        "return await report;");
  EXPECT_EQ(found,
            Json({{"channel", "undefined"}, {"bridge", "undefined"}, {"topDocument", "blocked"}}));
}

TEST(Permissions, RefuseEveryCommandToAWindowWithAnotherLabel) {
  ASSERT_TRUE(open_window("other", host->app->origin() + "/", {300, 300}));
  ASSERT_TRUE(pages().loaded("other", host->app->origin() + "/"));
  const Json answers = pages().value("other", call_every_command_script());
  ASSERT_EQ(answers.size(), host->runtime.command_names().size());
  for (const Json& answer : answers)
    EXPECT_THAT(answer.get<std::string>(), HasSubstr("is not allowed in window other"));
}

}  // namespace
}  // namespace orvane
