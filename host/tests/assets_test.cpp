/*
 * Checks how the asset server answers paths, which headers it adds, how file types are chosen and
 * how the redirects text is parsed. The server tests share one small table of files and rewrites
 * and pass as_stored as the decompressor, so a body can be compared directly with the constant it
 * came from. The content type and redirect tests call their functions alone and need no table.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "assets/asset_server.h"
#include "assets/content_type.h"
#include "assets/redirects.h"

namespace orvane::assets {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::string_view kIndex = "<!doctype html><title>index</title>";
constexpr std::string_view kNotFound = "<!doctype html><title>Not found</title>";
constexpr std::string_view kScript = "console.log(1)";

// Only the pointer is kept, so the text must outlive the table; the constants above point at
// string literals, which do.
const std::uint8_t* bytes(std::string_view text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

// Stored uncompressed; the test decompressor hands the bytes back as they are.
const AssetFile kFiles[] = {
    {"/404.html", "text/html; charset=utf-8", bytes(kNotFound), kNotFound.size(), kNotFound.size()},
    {"/assets/app.js", "text/javascript; charset=utf-8", bytes(kScript), kScript.size(),
     kScript.size()},
    {"/index.html", "text/html; charset=utf-8", bytes(kIndex), kIndex.size(), kIndex.size()},
};
const RouteRewrite kRewrites[] = {
    {"/contacts", "/index.html"}, {"/messages", "/index.html"}, {"/messages/*", "/index.html"}};
const AssetTable kTable{kFiles, kRewrites};

// Stands in for real decompression, which is why each file above gives the same size twice.
Result<runtime::Bytes> as_stored(const AssetFile& file) {
  return runtime::Bytes(file.compressed, file.compressed + file.compressed_size);
}

std::string text_of(const AssetResponse& response) {
  return {response.body.begin(), response.body.end()};
}

TEST(AssetServer, AnswersFilesClientRoutesAndUnknownPathsAsTheStaticHostDoes) {
  const AssetServer server(kTable, "default-src 'self';", as_stored);
  struct Case {
    std::string path;
    int status;
    std::string_view body;
  };
  // The empty path counts as "/", and %2E is decoded to a dot before the lookup. The wildcard
  // matches at any depth but needs its slash, so /messagesx misses; /contacts is exact, so
  // /contacts/1 misses too. The broken escape %zz and the path with ".." get the 404 page as an
  // ordinary response, not an error result.
  const Case cases[] = {
      {"/", 200, kIndex},
      {"", 200, kIndex},
      {"/index.html", 200, kIndex},
      {"/assets/app.js", 200, kScript},
      {"/assets/app%2Ejs", 200, kScript},
      {"/contacts", 200, kIndex},
      {"/messages", 200, kIndex},
      {"/messages/42", 200, kIndex},
      {"/messages/42/deeper", 200, kIndex},
      {"/messagesx", 404, kNotFound},
      {"/contacts/1", 404, kNotFound},
      {"/assets/missing.js", 404, kNotFound},
      {"/%zz", 404, kNotFound},
      {"/../index.html", 404, kNotFound},
  };
  for (const Case& c : cases) {
    auto response = server.respond(c.path, {});
    // Stops before the response is read, since a failed result holds none; the path names the case
    // that failed.
    ASSERT_TRUE(response.ok()) << c.path;
    EXPECT_EQ(response->status, c.status) << c.path;
    EXPECT_EQ(text_of(*response), c.body) << c.path;
  }
}

TEST(AssetServer, GivesHtmlThePolicyWithTheInjectedScriptHashesAndOtherFilesTheirType) {
  const AssetServer server(kTable, "default-src 'self'; connect-src 'self';", as_stored);
  // /contacts is a rewrite, so this also shows that the type and the policy follow the file
  // served, not the path asked for.
  auto page = server.respond("/contacts", {"'sha256-AAA='", "'sha256-BBB='"});
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  ASSERT_EQ(page->headers.size(), 1U);
  EXPECT_EQ(page->headers[0].first, "Content-Security-Policy");
  // This policy has no script-src, so one is added at the end with 'self' and the hashes in the
  // order given.
  EXPECT_EQ(
      page->headers[0].second,
      "default-src 'self'; connect-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB=';");

  // The shared policy names its script sources: the hashes join that directive, since browsers
  // ignore a second one.
  for (const auto& [policy, expected] : std::vector<std::pair<std::string, std::string>>{
           {"default-src 'self'; script-src 'self'; worker-src 'self';",
            "default-src 'self'; script-src 'self' 'sha256-AAA='; worker-src 'self';"},
           {"default-src 'self'; script-src 'self'",
            "default-src 'self'; script-src 'self' 'sha256-AAA='"},
           {"default-src 'self'; worker-src 'self';",
            "default-src 'self'; worker-src 'self'; script-src 'self' 'sha256-AAA=';"},
       }) {
    // In the first case the hash goes in before the directive's semicolon and worker-src stays
    // behind it. The second policy ends without a semicolon and gains none. The third has only
    // worker-src, which must not be taken for script-src, so a new directive is added.
    EXPECT_EQ(policy_with_script_hashes(policy, {"'sha256-AAA='"}), expected) << policy;
  }

  // A hash is passed here as well, to show that a file that is not HTML gets no policy header.
  auto script = server.respond("/assets/app.js", {"'sha256-AAA='"});
  ASSERT_TRUE(script.ok());
  EXPECT_EQ(script->content_type, "text/javascript; charset=utf-8");
  EXPECT_THAT(script->headers, IsEmpty());
}

TEST(ContentTypes, FollowTheFileExtension) {
  EXPECT_EQ(content_type_for("/index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/core-Dh.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/app.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("/manifest.json"), "application/json");
  EXPECT_EQ(content_type_for("/icons/orv.svg"), "image/svg+xml");
  EXPECT_EQ(content_type_for("/assets/inter-latin-wght-normal.woff2"), "font/woff2");
  EXPECT_EQ(content_type_for("/downloads/Orvane_0.1.1_x64-setup.exe"),
            "application/vnd.microsoft.portable-executable");
  // This name has no extension, yet it is expected to be text and not the fallback type that the
  // unknown extension below gets.
  EXPECT_EQ(content_type_for("/_redirects"), "text/plain; charset=utf-8");
  EXPECT_EQ(content_type_for("/blob.unknown"), "application/octet-stream");
}

TEST(Redirects, KeepsTheRewritesAndSkipsCommentsAndRedirects) {
  // Of the five rules only the two with status 200 are kept: 301 and 302 are skipped, and so is
  // /bare, which names no status. The comment line, the blank line and the comment after a rule
  // leave no trace.
  auto rules = parse_redirects(
      "# client routes\n/register /index.html 200\n\n/messages/* /index.html 200  # deep links\n"
      "/old /new 301\n/elsewhere https://example.test/ 302\n/bare /index.html\n");
  ASSERT_TRUE(rules.ok()) << rules.error().message;
  ASSERT_EQ(rules->size(), 2U);
  EXPECT_EQ((*rules)[0].pattern, "/register");
  EXPECT_EQ((*rules)[1].pattern, "/messages/*");
  EXPECT_EQ((*rules)[1].target, "/index.html");
  // Unlike a skipped redirect, a path with nothing after it fails the whole parse, and the message
  // counts lines from 1.
  EXPECT_THAT(parse_redirects("/x\n").error().message, HasSubstr("line 1 has no target"));
  // The status decides here: an outside address with 302 was skipped above, while with 200 it is
  // an error.
  EXPECT_THAT(parse_redirects("/x https://evil.test/ 200\n").error().message,
              HasSubstr("rewrites outside the site"));
}

}  // namespace
}  // namespace orvane::assets
