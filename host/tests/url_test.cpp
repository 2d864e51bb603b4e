/*
 * Checks the URL parser and the address patterns with tables of input and expected outcome. The
 * parser either gives components in one normal form or refuses the text with a message naming the
 * fault, and a reference is resolved against a base already parsed. The scope and pattern tests
 * then ask whether an address falls under a given origin and path, with many rows that only look
 * as if they did.
 */
#include "runtime/url.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace orvane::runtime {
namespace {

using ::testing::HasSubstr;

TEST(Url, ReadsTheComponentsOfAnAbsoluteUrlAndNormalisesSchemeHostPortAndDots) {
  struct Case {
    std::string text;
    std::string origin;
    std::string path;
    std::string serialized;
  };
  // In the second row scheme and host are lowered, port 443 goes because it is the default of
  // https, and the fragment is dropped; the query stays in the serialized text but is no part of
  // the path. Dot segments are resolved, also when percent-encoded: /a/%2e%2E/b/%2e loses a to the
  // double dot and keeps b, with a closing slash for the final dot. A double dot too many stops at
  // the root.
  const Case cases[] = {
      {"https://api.orvane.example", "https://api.orvane.example", "/",
       "https://api.orvane.example/"},
      {"HTTPS://API.Orvane.Example:443/api/x?y=1#frag", "https://api.orvane.example", "/api/x",
       "https://api.orvane.example/api/x?y=1"},
      {"http://127.0.0.1:4100/a/./b/../c", "http://127.0.0.1:4100", "/a/c",
       "http://127.0.0.1:4100/a/c"},
      {"https://h.test/a/%2e%2E/b/%2e", "https://h.test", "/b/", "https://h.test/b/"},
      {"https://h.test/../../x", "https://h.test", "/x", "https://h.test/x"},
      {"orvane://localhost/messages/12", "orvane://localhost", "/messages/12",
       "orvane://localhost/messages/12"},
      {"http://[::1]:8080/", "http://[::1]:8080", "/", "http://[::1]:8080/"},
      {"https://h.test:/x", "https://h.test", "/x", "https://h.test/x"},
  };
  for (const Case& c : cases) {
    auto url = Url::parse(c.text);
    // Without a parsed value there is nothing to compare, so a refused row ends the test; the
    // checks after it record a mismatch and go on to the next row.
    ASSERT_TRUE(url.ok()) << c.text << ": " << url.error().message;
    EXPECT_EQ(url->origin(), c.origin) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
    EXPECT_EQ(url->serialize(), c.serialized) << c.text;
  }
}

TEST(Url, RefusesTextThatABrowserWouldHaveNormalisedOrThatIsNotAnAbsoluteUrl) {
  struct Case {
    std::string text;
    std::string fault;
  };
  // The fault is a piece of the expected message, so a row refused for some other reason fails as
  // well. The last row goes over the limit by the length of its prefix, and its text spells out
  // 8192, so it has to change together with kMaxUrlLength.
  const Case cases[] = {
      {"", "empty"},
      {" https://api.orvane.example/", "whitespace"},
      {"https://api.orvane.example/a b", "whitespace"},
      {"https://api.orvane.example/\t", "whitespace"},
      {"https://api.orvane.example\\@evil.test/", "back-slash"},
      {"https://api.orvane.example/\xc3\xa9", "non-ASCII"},
      {"https://api%2eorvane.example/", "percent-encoded"},
      {"https://api.orvane.example!/", "invalid character"},
      {"https://api.orvane.example:99999/", "port"},
      {"https://api.orvane.example:44x/", "port"},
      {"//api.orvane.example/", "no scheme"},
      {"https:api.orvane.example/", "no authority"},
      {"https:///api.orvane.example/", "empty host"},
      {"https://[::1/", "IPv6"},
      {"https://a.test/<script>", "percent-encoded"},
      {"https://a.test/" + std::string(kMaxUrlLength, 'a'), "longer than 8192"},
  };
  for (const Case& c : cases) {
    auto url = Url::parse(c.text);
    ASSERT_FALSE(url.ok()) << c.text;
    EXPECT_THAT(url.error().message, HasSubstr(c.fault)) << c.text;
  }
}

TEST(Url, ResolvesReferencesAgainstABaseAsARedirectNeeds) {
  auto base = Url::parse("https://api.orvane.example/api/numbers/mine?x=1");
  ASSERT_TRUE(base.ok());
  struct Case {
    std::string reference;
    std::string resolved;
  };
  // The last segment of the base path gives way to a relative reference: status replaces mine, and
  // ../users/ leaves numbers too, which gives /api/users/. A bare query keeps the path and
  // replaces x=1, while the empty reference keeps both.
  const Case cases[] = {
      {"https://other.test/z", "https://other.test/z"},
      {"//other.test/z", "https://other.test/z"},
      {"/api/other", "https://api.orvane.example/api/other"},
      {"status", "https://api.orvane.example/api/numbers/status"},
      {"../users/", "https://api.orvane.example/api/users/"},
      {"?page=2", "https://api.orvane.example/api/numbers/mine?page=2"},
      {"", "https://api.orvane.example/api/numbers/mine?x=1"},
  };
  for (const Case& c : cases) {
    auto url = base->resolve(c.reference);
    ASSERT_TRUE(url.ok()) << c.reference << ": " << url.error().message;
    EXPECT_EQ(url->serialize(), c.resolved) << c.reference;
  }
}

TEST(FetchScope, AdmitsOnlyAddressesUnderTheApiOriginAndRefusesLookAlikes) {
  auto scope = UrlPattern::parse("https://api.orvane.example/*");
  ASSERT_TRUE(scope.ok());
  struct Case {
    std::string url;
    bool admitted;
  };
  // Where an admitted row names evil.test, the name stands in the query or the fragment and has no
  // say in the host: in the row with #@ the authority has already ended at the number sign.
  const Case cases[] = {
      {"https://api.orvane.example/api/numbers/mine", true},
      {"https://api.orvane.example/", true},
      {"https://api.orvane.example", true},
      {"https://API.ORVANE.EXAMPLE/api/events", true},
      {"https://api.orvane.example:443/api", true},
      {"https://api.orvane.example/api?next=https://evil.test/", true},
      {"https://api.orvane.example#@evil.test", true},
      {"https://api.orvane.example/%2e%2e/%2e%2e/etc", true},  // still on the API origin
      // longer or different host names
      {"https://api.orvane.example.evil.test/", false},
      {"https://evil-api.orvane.example/", false},
      {"https://orvane.example/", false},
      {"https://api.orvane.example./", false},
      {"https://xapi.orvane.example/", false},
      // user-info, which either hides the real host or smuggles credentials
      {"https://api.orvane.example@evil.test/", false},
      {"https://user:pw@api.orvane.example/", false},
      {"https://api.orvane.example%2F@evil.test/", false},
      // other ports and schemes
      {"https://api.orvane.example:8443/", false},
      {"https://api.orvane.example:80/", false},
      {"http://api.orvane.example/", false},
      {"wss://api.orvane.example/", false},
      {"ftp://api.orvane.example/", false},
      {"file:///etc/passwd", false},
      {"data:text/plain,hi", false},
      // encoded and parser-differential tricks
      {"https://api%2eorvane.example/", false},
      {"https://api.orvane.example\\@evil.test/", false},
      {"https://api.orvane.example\\.evil.test/", false},
      {" https://api.orvane.example/", false},
      {"https://api.orvane.example/\r\nHost: evil.test", false},
      {"//api.orvane.example/", false},
      {"/api/numbers", false},
      {"https://[::1]/", false},
      {"https://127.0.0.1/", false},
      {"https://api.orvane.example/" + std::string(kMaxUrlLength, 'a'), false},
  };
  // The pattern takes raw text and answers yes or no, so text that is no absolute URL has to come
  // out as no match.
  for (const Case& c : cases) EXPECT_EQ(scope->matches(c.url), c.admitted) << c.url;
}

TEST(UrlPattern, MatchesItsPathGlobAgainstTheNormalisedPath) {
  // The star may stand for nothing, as /api/ shows, but the slash before it is required. Dots are
  // resolved before the glob is tried: /api/../admin is /admin by then and falls outside.
  auto pattern = UrlPattern::parse("http://127.0.0.1:4100/api/*");
  ASSERT_TRUE(pattern.ok());
  EXPECT_TRUE(pattern->matches("http://127.0.0.1:4100/api/x"));
  EXPECT_TRUE(pattern->matches("http://127.0.0.1:4100/api/"));
  EXPECT_FALSE(pattern->matches("http://127.0.0.1:4100/apix"));
  EXPECT_FALSE(pattern->matches("http://127.0.0.1:4100/api/../admin"));
  EXPECT_FALSE(pattern->matches("http://127.0.0.1:4100/api/%2e%2e/admin"));
  EXPECT_FALSE(pattern->matches("http://127.0.0.1:4101/api/x"));
  EXPECT_FALSE(pattern->matches("http://localhost:4100/api/x"));
}

// The third pattern fails for want of a scheme, without which it has no origin to compare.
TEST(UrlPattern, RefusesPatternsWithUserInfoOrQuery) {
  EXPECT_FALSE(UrlPattern::parse("https://u@api.orvane.example/*").ok());
  EXPECT_FALSE(UrlPattern::parse("https://api.orvane.example/*?x").ok());
  EXPECT_FALSE(UrlPattern::parse("api.orvane.example/*").ok());
}

}  // namespace
}  // namespace orvane::runtime
