/*
 * Builds the app's real configuration from fixed origins and checks its permission set against
 * window labels and page addresses. One test pins the verdict that decide gives for a label and a
 * page; the other pins the text that check_permission puts around a refusal, which also names the
 * command.
 */
#include "runtime/permissions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/configuration.h"

namespace orvane::runtime {
namespace {

// Goes through build_configuration instead of a hand-written set, so a change to the labels or
// origins it grants shows up in both tests.
PermissionSet release_permissions() {
  auto config = app::build_configuration(
      {"https://app.orvane.example", "https://api.orvane.example", "signalwire.com"});
  EXPECT_TRUE(config.ok());
  return config->permissions;
}

TEST(PermissionDecision, AllowsOnlyPermittedWindowsAtPermittedOrigins) {
  const PermissionSet permissions = release_permissions();
  struct Case {
    std::string label;
    std::string page;
    // Only printed when a row fails: decide is given the label and the page, not the command.
    std::string command;
    Verdict verdict;
  };
  const Case cases[] = {
      {"main", "https://app.orvane.example/", "call_surface_update", Verdict::allowed},
      {"main", "https://app.orvane.example/messages/4?x=1#y", "http_fetch", Verdict::allowed},
      {"call-control", "https://app.orvane.example/?call_surface=1", "call_surface_action",
       Verdict::allowed},
      {"main", "orvane://localhost/", "event_listen", Verdict::allowed},
      {"call-control", "orvane://localhost/dialer", "http_fetch_read_body", Verdict::allowed},
      // other windows
      {"other", "https://app.orvane.example/", "call_surface_update", Verdict::foreign_window},
      {"", "https://app.orvane.example/", "http_fetch", Verdict::foreign_window},
      {"Main", "https://app.orvane.example/", "http_fetch", Verdict::foreign_window},
      // other origins, including look-alikes of the app origin
      {"main", "https://evil.test/", "call_surface_update", Verdict::foreign_origin},
      {"main", "https://app.orvane.example.evil.test/", "http_fetch", Verdict::foreign_origin},
      {"main", "http://app.orvane.example/", "http_fetch", Verdict::foreign_origin},
      {"main", "https://app.orvane.example:8443/", "http_fetch", Verdict::foreign_origin},
      {"main", "https://user@app.orvane.example/", "http_fetch", Verdict::foreign_origin},
      {"main", "https://api.orvane.example/", "http_fetch", Verdict::foreign_origin},
      {"main", "orvane://other/", "http_fetch", Verdict::foreign_origin},
      {"main", "about:blank", "http_fetch", Verdict::foreign_origin},
      {"main", "", "http_fetch", Verdict::foreign_origin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide(permissions, c.label, c.page), c.verdict)
        << c.label << " " << c.page << " " << c.command;
  }
}

TEST(PermissionDecision, WordsEachRefusalWithTheCommandItConcerns) {
  const PermissionSet permissions = release_permissions();
  // The page is a permitted one, so the refusal can only come from the label, which the message
  // repeats.
  auto window = check_permission(permissions, "other", "https://app.orvane.example/", "http_fetch");
  ASSERT_FALSE(window.ok());
  EXPECT_EQ(window.error().message, "command http_fetch is not allowed in window other");
  // Here the label is permitted and the page is not; the message leaves the page's address out.
  auto origin = check_permission(permissions, "main", "https://evil.test/", "http_fetch");
  ASSERT_FALSE(origin.ok());
  EXPECT_EQ(origin.error().message, "command http_fetch is not allowed from this page's origin");
  EXPECT_TRUE(
      check_permission(permissions, "main", "https://app.orvane.example/", "http_fetch").ok());
}

}  // namespace
}  // namespace orvane::runtime
