// A request path at the host's local origin, still percent-encoded as the webview hands it over:
// the answer is a packaged file, a client route's page, or the not-found page with status 404,
// never anything else.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "assets/asset_server.h"

namespace {

using namespace orvane;
using namespace orvane::assets;

constexpr std::string_view kNotFound = "<p>not found</p>";
constexpr std::string_view kScript = "console.log(1)";
constexpr std::string_view kIndex = "<html></html>";

const std::uint8_t* bytes(std::string_view text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

const std::array<AssetFile, 3> kFiles{{
    {"/404.html", "text/html; charset=utf-8", bytes(kNotFound), kNotFound.size(), kNotFound.size()},
    {"/assets/app.js", "text/javascript; charset=utf-8", bytes(kScript), kScript.size(),
     kScript.size()},
    {"/index.html", "text/html; charset=utf-8", bytes(kIndex), kIndex.size(), kIndex.size()},
}};
const std::array<RouteRewrite, 3> kRewrites{
    {{"/contacts", "/index.html"}, {"/messages", "/index.html"}, {"/messages/*", "/index.html"}}};
const AssetTable kTable{kFiles, kRewrites};

Result<runtime::Bytes> stored(const AssetFile& file) {
  return runtime::Bytes(file.compressed, file.compressed + file.size);
}

bool body_is(const AssetResponse& response, std::string_view text) {
  return std::string_view(reinterpret_cast<const char*>(response.body.data()),
                          response.body.size()) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const AssetServer server(kTable, "default-src 'self';", stored);
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const auto response = server.respond(path, {"'sha256-AAA='"});
  if (!response) std::abort();
  // Any packaged file may be asked for by its own path (the not-found page too).
  const bool file =
      body_is(*response, kIndex) || body_is(*response, kScript) || body_is(*response, kNotFound);
  if (!file || (response->status != 200 && response->status != 404)) std::abort();
  if (response->status == 404 && !body_is(*response, kNotFound)) std::abort();
  return 0;
}
