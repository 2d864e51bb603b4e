/*
 * Checks what build_configuration derives from three settings: the app origin, the API origin and
 * the voice provider domain. The tests that expect a configuration stop on an error before they
 * read it, then compare its window, permissions, fetch scope or policy text with literal values.
 * Refused settings are judged by the error message instead. The policy text and the product data
 * are also checked directly, through content_security_policy and product, without building a
 * configuration.
 */
#include "app/configuration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace orvane::app {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// In field order: app origin, API origin, voice provider domain. The origins carry no trailing
// slash, which is why the window URL and the scope patterns expected below show what is added to
// them.
const BuildSettings kRelease{"https://app.orvane.example", "https://api.orvane.example",
                             "signalwire.com"};

// The static web host's policy (web/bootstrap/content-security-policy.json) but frame-ancestors,
// which the file leaves out at the local origin.
TEST(ContentSecurityPolicy, ListsTheSharedDirectivesInOrderWithTheReleaseSources) {
  // The whole string is compared, so directive order, spacing and the last semicolon all count.
  // The one domain yields two sources, its relay host and a wildcard for its subdomains.
  EXPECT_EQ(content_security_policy("https://api.orvane.example", "signalwire.com"),
            "default-src 'self'; base-uri 'self'; object-src 'none'; form-action 'self'; "
            "img-src 'self' data:; font-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "script-src 'self'; "
            "connect-src 'self' https://api.orvane.example wss://relay.signalwire.com "
            "wss://*.signalwire.com; "
            "manifest-src 'self'; media-src 'self' blob:; worker-src 'self' blob:;");
}

TEST(ContentSecurityPolicy, TakesItsConnectSourcesFromTheConfiguredOriginAndDomain) {
  auto config =
      build_configuration({"http://127.0.0.1:4100", "http://127.0.0.1:4200/", "voice.test"});
  ASSERT_TRUE(config.ok()) << config.error().message;
  EXPECT_THAT(
      config->content_security_policy,
      HasSubstr(
          "connect-src 'self' http://127.0.0.1:4200 wss://relay.voice.test wss://*.voice.test;"));
}

TEST(ProductData, NamesTheProductAndCarriesASixteenPixelIcon) {
  const ProductData& data = product();
  EXPECT_EQ(data.name, "Orvane");
  EXPECT_EQ(data.version, "0.1.4");
  EXPECT_EQ(data.description, "Orvane desktop companion");
  EXPECT_EQ(data.identifier, "example.orvane.desktop");
  EXPECT_EQ(data.icon.width, 16);
  EXPECT_EQ(data.icon.height, 16);
  // 16 x 16 RGBA is 1,024 bytes; the corners are transparent, the middle is opaque.
  EXPECT_EQ(data.icon.rgba[3], 0);
  // Four bytes a pixel, alpha last: row 8, column 8 is pixel 136, so its alpha is byte 547. Byte
  // 1023 is the alpha of the last pixel, 255.
  EXPECT_EQ(data.icon.rgba[(8 * 16 + 8) * 4 + 3], 0xff);
  EXPECT_EQ(data.icon.rgba[1023], 0);
}

TEST(HostConfiguration, OpensTheMainWindowOnTheAppOriginAt460By760) {
  auto config = build_configuration(kRelease);
  ASSERT_TRUE(config.ok()) << config.error().message;
  const runtime::WindowSettings& main = config->main_window;
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "https://app.orvane.example/");
  EXPECT_EQ(main.title, "Orvane");
  EXPECT_EQ(main.inner_size, (runtime::Size{460, 760}));
  EXPECT_EQ(main.min_inner_size, (runtime::Size{360, 560}));
  EXPECT_TRUE(main.resizable);
  EXPECT_TRUE(main.visible);
  EXPECT_TRUE(main.focused);
  EXPECT_FALSE(main.always_on_top);
  EXPECT_FALSE(main.skip_taskbar);
}

TEST(HostConfiguration, PermitsTheTwoWindowsOnTheLocalAndAppOriginsAndScopesFetchToTheApiOrigin) {
  auto config = build_configuration(kRelease);
  ASSERT_TRUE(config.ok()) << config.error().message;
  EXPECT_THAT(config->permissions.windows, ElementsAre("main", "call-control"));
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(config->permissions.origins.size(), 2U);
  // The local origin is permitted although kRelease does not name it; only the second entry comes
  // from the settings.
  EXPECT_EQ(config->permissions.origins[0].text(), "orvane://localhost/*");
  EXPECT_EQ(config->permissions.origins[1].text(), "https://app.orvane.example/*");
  ASSERT_EQ(config->fetch_scope.size(), 1U);
  EXPECT_EQ(config->fetch_scope[0].text(), "https://api.orvane.example/*");
}

TEST(HostConfiguration, DefaultsTheAppOriginToThePackagedClient) {
  auto config =
      build_configuration({"orvane://localhost", "https://api.orvane.example", "signalwire.com"});
  ASSERT_TRUE(config.ok()) << config.error().message;
  EXPECT_EQ(config->main_window.url, "orvane://localhost/");
}

TEST(HostConfiguration, RefusesSettingsThatAreNotOriginsWithAMessageNamingTheSetting) {
  struct Case {
    BuildSettings settings;
    std::string message_part;
  };
  const Case cases[] = {
      {{"app.orvane.example", "https://api.orvane.example", "signalwire.com"},
       "app origin \"app.orvane.example\""},
      {{"ftp://app.orvane.example", "https://api.orvane.example", "signalwire.com"}, "scheme"},
      {{"https://app.orvane.example/client", "https://api.orvane.example", "signalwire.com"},
       "is not an origin"},
      {{"https://app.orvane.example", "orvane://localhost", "signalwire.com"}, "API origin"},
      {{"https://app.orvane.example", "https://user@api.orvane.example", "signalwire.com"},
       "is not an origin"},
      {{"https://app.orvane.example", "https://api.orvane.example", "*.signalwire.com"},
       "voice provider domain"},
      {{"https://app.orvane.example", "https://api.orvane.example", ""}, "voice provider domain"},
  };
  for (const Case& c : cases) {
    auto config = build_configuration(c.settings);
    ASSERT_FALSE(config.ok()) << c.message_part;
    EXPECT_THAT(config.error().message, HasSubstr(c.message_part));
    // The message must stay on a single line, even where it quotes the refused setting.
    EXPECT_EQ(config.error().message.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace orvane::app
