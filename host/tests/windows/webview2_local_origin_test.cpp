// The packaged client served at the local origin, with the content security policy on its pages.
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
using ::testing::HasSubstr;
using testing::kMissing;
using testing::kPage;
using testing::kScript;
using ::testing::Not;

// Asks the double for one URL after another, as a page would, and compares the status, headers and
// body of the response the backend put. Nothing is drained between request and check, because
// request_resource runs the backend's handler before it returns.
TEST_F(Backend, ServesThePackagedClientAtTheLocalOrigin) {
  start();
  FakeWebView& main = page("main");
  struct Case {
    const wchar_t* uri;
    int status;
    const char* content_type;
    std::string_view body;
    bool policy;
  };
  // The route /messages/42 keeps its 200 with a query attached, while an absent file under /assets
  // gets the 404 page, which is HTML and so still carries a policy. Another port or another host
  // is a different origin and gets a plain text 404.
  for (const Case& c : {
           Case{L"orvane://localhost/", 200, "text/html; charset=utf-8", kPage, true},
           Case{L"orvane://localhost/index.html", 200, "text/html; charset=utf-8", kPage, true},
           Case{L"orvane://localhost/messages/42?draft=1", 200, "text/html; charset=utf-8", kPage,
                true},
           Case{L"orvane://localhost/assets/app.js", 200, "text/javascript; charset=utf-8", kScript,
                false},
           Case{L"orvane://localhost/assets/nothing.js", 404, "text/html; charset=utf-8", kMissing,
                true},
           Case{L"orvane://localhost:8080/index.html", 404, "text/plain; charset=utf-8", "", false},
           Case{L"orvane://otherhost/index.html", 404, "text/plain; charset=utf-8", "", false},
       }) {
    SCOPED_TRACE(narrow(c.uri));
    auto response = main.request_resource(c.uri);
    // A null response means the handler put none, and the lines below would dereference it.
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    const std::string headers = narrow(response->headers);
    EXPECT_THAT(headers, HasSubstr(std::string("Content-Type: ") + c.content_type));
    if (c.policy) {
      // The page's policy admits the injected bridge by its hash.
      EXPECT_THAT(
          headers,
          HasSubstr("\r\nContent-Security-Policy: default-src 'self'; script-src 'self' 'sha256-"));
    } else {
      EXPECT_THAT(headers, Not(HasSubstr("Content-Security-Policy")));
    }
    // An empty body in a case means that the body is not compared, not that it must be empty.
    if (!c.body.empty()) {
      EXPECT_EQ(response->body, c.body);
    }
  }
}

}  // namespace
}  // namespace orvane::runtime::windows
