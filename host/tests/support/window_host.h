// What the window tests share: the real Qt WebEngine backend, started the way the program starts,
// with loopback servers as the app origin, the API origin, a foreign page and an address outside
// the fetch scope. Each window test program is one of its test files with this, run under
// `dbus-run-session -- xvfb-run -a`; the main window has loaded the app origin before any test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/configuration.h"
#include "app/linux_platform.h"
#include "runtime/qt/qt_runtime.h"
#include "support/gate.h"
#include "support/loopback_server.h"
#include "support/page_driver.h"

namespace orvane::testing {

class Host : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  HttpReply app_reply(const HttpExchange& exchange);
  HttpReply api_reply(const HttpExchange& exchange);

  std::unique_ptr<runtime::qt::QtRuntime> runtime_owner =
      std::make_unique<runtime::qt::QtRuntime>();
  runtime::qt::QtRuntime& runtime = *runtime_owner;
  std::unique_ptr<app::Platform> platform;
  std::unique_ptr<app::PreparedHost> host;
  std::unique_ptr<LoopbackServer> app;
  std::unique_ptr<LoopbackServer> api;
  std::unique_ptr<LoopbackServer> elsewhere;
  std::unique_ptr<LoopbackServer> foreign_page;
  // Let the test hold a streamed response between its pieces.
  testing::Gate stream_gate;
  testing::Gate held_gate;
  testing::Gate client_script_gate;
};

// The program's environment, made by the shared main() before the tests run.
extern Host* host;

PageDriver& pages();

runtime::WindowState state_of(std::string_view label);

// Opens another window of the program on `url`, titled as it is labelled.
bool open_window(const std::string& label, const std::string& url, runtime::Size size);

// Every command a permitted page may call, with plausible arguments.
std::vector<std::pair<std::string, runtime::Json>> every_command();

// A script calling every command through the page's bridge; answers the rejection texts.
std::string call_every_command_script();

}  // namespace orvane::testing
