/*
 * Chooses a content type from the file name's last extension by a case-sensitive search of a fixed
 * table. The asset packer stores the answer with each file and also picks the compression mode
 * from it.
 */
#include "assets/content_type.h"

#include <array>
#include <utility>

namespace orvane::assets {

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"},
      {".map", "application/json"},
      {".wasm", "application/wasm"},
      {".exe", "application/vnd.microsoft.portable-executable"},
      {".mp3", "audio/mpeg"},
  }};
  const std::size_t slash = path.rfind('/');
  // Folders are cut off first, so the dot in "/v1.2/LICENSE" is not taken for an extension.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A leading dot does not start an extension, so ".name" falls through to plain text.
  // "app.min.js" is looked up as ".js".
  if (dot != std::string_view::npos && dot != 0) {
    const std::string_view extension = name.substr(dot);
    for (const auto& [known, type] : kTypes) {
      if (known == extension) return type;
    }
    // Reached by unlisted extensions, including upper-case ones such as ".JS".
    return "application/octet-stream";
  }
  // The static host's rule files (_headers, _redirects) are plain text.
  return "text/plain; charset=utf-8";
}

}  // namespace orvane::assets
