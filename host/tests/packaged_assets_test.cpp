// The packaged asset table as built, and its decompressor over libbrotli: the Linux adapters
// under the portable asset server (which assets_test.cpp covers with a table of its own).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "assets/asset_server.h"
#include "assets/brotli_decompress.h"
#include "assets/content_type.h"

namespace orvane::assets {
namespace {

constexpr std::string_view kScript = "console.log(1)";

// Stored as plain text, which is no brotli stream.
const AssetFile kFiles[] = {
    {"/assets/app.js", "text/javascript; charset=utf-8",
     reinterpret_cast<const std::uint8_t*>(kScript.data()), kScript.size(), kScript.size()},
};
const AssetTable kTable{kFiles, {}};

TEST(AssetServer, ReportsADamagedFileAsAFailure) {
  const AssetServer server(kTable, "", decompress_brotli);
  auto response = server.respond("/assets/app.js", {});
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().message, "packaged file /assets/app.js is damaged");
}

// The table compiled into the host against the web build it was packed from.
TEST(PackagedAssets, GiveBackEveryFileOfTheWebBuildByteForByte) {
  namespace fs = std::filesystem;
  const fs::path root = ORVANE_WEB_DIST;
  const AssetTable& table = packaged_assets();
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string path = "/" + fs::relative(entry.path(), root).generic_string();
    std::ifstream in(entry.path(), std::ios::binary);
    const runtime::Bytes expected((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const AssetFile* file = table.find(path);
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(file->content_type, content_type_for(path));
    auto unpacked = decompress_brotli(*file);
    ASSERT_TRUE(unpacked.ok()) << path;
    EXPECT_EQ(*unpacked, expected) << path;
  }
  EXPECT_EQ(table.files.size(), files);
  EXPECT_NE(table.find("/index.html"), nullptr);
}

TEST(PackagedAssets, AnswerTheClientRoutesOfTheBuildWithThePage) {
  const AssetServer server(packaged_assets(), "default-src 'self';", decompress_brotli);
  auto index = server.respond("/index.html", {});
  ASSERT_TRUE(index.ok());
  for (const RouteRewrite& rewrite : packaged_assets().rewrites) {
    std::string path(rewrite.pattern);
    if (path.ends_with("/*")) path.replace(path.size() - 1, 1, "12");
    auto routed = server.respond(path, {});
    ASSERT_TRUE(routed.ok()) << path;
    EXPECT_EQ(routed->status, 200) << path;
    EXPECT_EQ(routed->body, index->body) << path;
  }
}

// The static web host's end-to-end suite checks the same table against its server.
TEST(PackagedAssets, AnswerEachPathAsTheStaticWebHostDoes) {
  std::ifstream in(ORVANE_DEEP_LINK_CASES);
  ASSERT_TRUE(in) << ORVANE_DEEP_LINK_CASES;
  const auto cases = nlohmann::json::parse(in).at("cases");
  ASSERT_FALSE(cases.empty());
  const AssetServer server(packaged_assets(), "default-src 'self';", decompress_brotli);
  for (const auto& item : cases) {
    const auto path = item.at(0).get<std::string>();
    const auto file = packaged_assets().find(item.at(2).get<std::string>());
    ASSERT_NE(file, nullptr) << path;
    auto expected = decompress_brotli(*file);
    ASSERT_TRUE(expected.ok()) << path;
    auto answer = server.respond(path, {});
    ASSERT_TRUE(answer.ok()) << path;
    EXPECT_EQ(answer->status, item.at(1).get<int>()) << path;
    EXPECT_EQ(answer->body, *expected) << path;
  }
}

}  // namespace
}  // namespace orvane::assets
