// The packaged copy of the web client: every file of its production build, brotli-compressed,
// keyed by request path, plus the client routes that are answered with the page itself.
// The table is generated at build time by orvane_pack_assets and compiled into the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace orvane::assets {

struct AssetFile {
  std::string_view path;          // "/assets/app.js"
  std::string_view content_type;  // "text/javascript; charset=utf-8"
  const std::uint8_t* compressed = nullptr;
  std::size_t compressed_size = 0;
  std::size_t size = 0;  // after decompression
};

// A client route and the file that answers it: "/messages/*" -> "/index.html". A pattern ending
// in "/*" covers every path below it; any other pattern is matched exactly.
struct RouteRewrite {
  std::string_view pattern;
  std::string_view target;
};

struct AssetTable {
  std::span<const AssetFile> files;  // sorted by path
  std::span<const RouteRewrite> rewrites;

  [[nodiscard]] const AssetFile* find(std::string_view path) const;
};

// The table built from the web client at build time.
const AssetTable& packaged_assets();

}  // namespace orvane::assets
