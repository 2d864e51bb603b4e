// The backend's start on the double: one environment with the local scheme, a webview per window
// with the bridge in place before the first navigation, and a clear end without the runtime.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/windows/wide_text.h"
#include "windows/webview2_backend.h"

namespace orvane::runtime::windows {
namespace {

using testing::Backend;
using testing::FakeWebView;
using testing::FakeWebView2;
using ::testing::HasSubstr;

TEST_F(Backend, StartsOneEnvironmentWithTheLocalSchemeAndAWebviewPerWindow) {
  start();
  ASSERT_TRUE(webview2.request);
  const auto& asked = *webview2.request;
  EXPECT_FALSE(asked.browser_folder_given);
  EXPECT_THAT(narrow(asked.user_data_folder), ::testing::EndsWith("\\com.orvane.backendtest"));
  ASSERT_EQ(asked.schemes.size(), 1U);
  EXPECT_EQ(asked.schemes[0].name, L"orvane");
  EXPECT_TRUE(asked.schemes[0].secure);
  EXPECT_TRUE(asked.schemes[0].authority);
  EXPECT_EQ(asked.schemes[0].allowed_origins,
            (std::vector<std::wstring>{L"orvane://localhost", L"https://app.test"}));
  EXPECT_FALSE(asked.target_version.empty());

  FakeWebView& main = page("main");
  // The bridge is in place before the first navigation, with this run's token.
  ASSERT_EQ(main.calls,
            (std::vector<std::string>{"AddScriptToExecuteOnDocumentCreated",
                                      "AddScriptToExecuteOnDocumentCreated", "Navigate"}));
  // The page-world bridge, then the relay to the message channel with the run's token.
  EXPECT_THAT(narrow(main.document_scripts[0]), HasSubstr("__ORVANE_IPC__"));
  EXPECT_THAT(narrow(main.document_scripts[1]), HasSubstr(runtime.bridge_token()));
  EXPECT_THAT(narrow(main.document_scripts[1]), HasSubstr("chrome.webview"));
  EXPECT_EQ(main.navigations, (std::vector<std::wstring>{L"orvane://localhost/"}));
  EXPECT_EQ(main.source, L"orvane://localhost/");  // the navigation ran through the loop
  ASSERT_EQ(main.resource_filters.size(), 1U);
  EXPECT_EQ(main.resource_filters[0].first, L"orvane://localhost/*");
  EXPECT_EQ(main.resource_filters[0].second, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  EXPECT_EQ(main.frame_subscriptions, 0);

  // The webview fills the client area.
  RECT client{};
  GetClientRect(hwnd("main"), &client);
  const RECT bounds = webview2.controller(hwnd("main"))->bounds;
  EXPECT_EQ(bounds.right - bounds.left, client.right - client.left);
  EXPECT_EQ(bounds.bottom - bounds.top, client.bottom - client.top);
  auto state = runtime.find_window("main")->state();
  ASSERT_TRUE(state.ok());
  EXPECT_EQ(state->url, "orvane://localhost/");
  EXPECT_EQ(state->title, "Orvane");
}

TEST_F(Backend, EndsWithAClearMessageWithoutTheRuntime) {
  struct Case {
    const char* name;
    HRESULT failure;
    bool synchronous;
    const char* message;
  };
  for (const Case& c : {
           Case{"the loader finds no runtime", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), true,
                "the WebView2 runtime is not installed"},
           Case{"the completion reports none", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), false,
                "the WebView2 runtime is not installed"},
           Case{"another failure", E_ACCESSDENIED, false, "cannot start WebView2: 0x80070005"},
       }) {
    SCOPED_TRACE(c.name);
    FakeWebView2 failing;
    failing.fail_with(c.failure, c.synchronous);
    WebView2Runtime backend(
        [&failing]() -> Result<EnvironmentFactory> { return failing.factory(); });
    auto status = backend.run(settings(), nullptr);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message, c.message);
  }
}

}  // namespace
}  // namespace orvane::runtime::windows
