/*
 * Answers page requests from the packaged asset table. A raw path is percent-decoded, then looked
 * up as an exact file, then tried against the rewrites, and at last falls to the 404 page. The
 * chosen file passes through the decompressor, and HTML also gets the content security policy with
 * the caller's script hashes added.
 */
#include "assets/asset_server.h"

#include <algorithm>
#include <optional>

namespace orvane::assets {
namespace {

// Decodes once only, so "%2541" becomes "%41" and not "A". A malformed escape refuses the whole
// text.
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%41" has size 3 and passes at i = 0, while "%4" has
    // size 2 and is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = hex(text[i + 1]);
    const int low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>((high << 4) | low);
    i += 2;
  }
  return out;
}

bool rewrite_matches(std::string_view pattern, std::string_view path) {
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == "/*") {
    const std::string_view base = pattern.substr(0, pattern.size() - 1);  // keeps the "/"
    return path.starts_with(base);
  }
  return path == pattern;
}

}  // namespace

// The binary search needs files sorted by path in ascending byte order; in an unsorted table,
// present files could be missed.
const AssetFile* AssetTable::find(std::string_view path) const {
  auto it =
      std::lower_bound(files.begin(), files.end(), path,
                       [](const AssetFile& file, std::string_view key) { return file.path < key; });
  return it != files.end() && it->path == path ? &*it : nullptr;
}

std::string policy_with_script_hashes(std::string_view policy,
                                      const std::vector<std::string>& script_hashes) {
  std::string out(policy);
  if (script_hashes.empty()) return out;
  std::string hashes;
  for (const std::string& hash : script_hashes) hashes += " " + hash;
  // A policy that names its script sources gets the hashes there: browsers ignore a second
  // script-src directive.
  constexpr std::string_view kScripts = "script-src ";
  // The trailing space in the search text keeps "script-src-elem" from matching, and the check on
  // the preceding character rejects a match inside a longer word. The hashes go before the
  // directive's semicolon: "script-src 'self'; img-src *" becomes "script-src 'self' HASH; img-src
  // *".
  for (auto at = out.find(kScripts); at != std::string::npos; at = out.find(kScripts, at + 1)) {
    if (at != 0 && out[at - 1] != ' ' && out[at - 1] != ';') continue;
    const auto end = out.find(';', at);
    out.insert(end == std::string::npos ? out.size() : end, hashes);
    return out;
  }
  out += " script-src 'self'" + hashes + ";";
  return out;
}

AssetServer::AssetServer(const AssetTable& table, std::string policy, Decompressor decompress)
    : table_(table), policy_(std::move(policy)), decompress_(std::move(decompress)) {}

// A path that cannot be decoded becomes empty here and goes to the 404 page, whereas a truly empty
// path means the index.
std::pair<const AssetFile*, int> AssetServer::route(std::string_view raw_path) const {
  const std::optional<std::string> decoded = percent_decode(raw_path);
  const std::string path = !decoded                              ? std::string()
                           : *decoded == "/" || decoded->empty() ? "/index.html"
                                                                 : *decoded;
  // The static host's rule files configure it and are never served; nor are they here, so that
  // a path answers the same on both (web/e2e/deep-link-cases.json).
  const bool rule_file = path == "/_headers" || path == "/_redirects";
  if (!path.empty() && !rule_file) {
    if (const AssetFile* file = table_.find(path)) return {file, 200};
    for (const RouteRewrite& rewrite : table_.rewrites) {
      if (rewrite_matches(rewrite.pattern, path)) {
        // A rewrite whose target is not in the table is passed over, and later rewrites still get
        // their turn.
        if (const AssetFile* file = table_.find(rewrite.target)) return {file, 200};
      }
    }
  }
  // The file is null when the table has no 404 page; respond then sends plain text.
  return {table_.find("/404.html"), 404};
}

Result<AssetResponse> AssetServer::respond(std::string_view path,
                                           const std::vector<std::string>& script_hashes) const {
  const auto [file, status] = route(path);
  AssetResponse response;
  response.status = status;
  if (file == nullptr) {
    response.content_type = "text/plain; charset=utf-8";
    const std::string_view text = "Not found";
    response.body.assign(text.begin(), text.end());
    return response;
  }
  auto body = decompress_(*file);
  if (!body) return body.error();
  response.body = std::move(*body);
  response.content_type = std::string(file->content_type);
  // The 404 page gets the policy too when its type is HTML.
  if (file->content_type.starts_with("text/html")) {
    response.headers.emplace_back("Content-Security-Policy",
                                  policy_with_script_hashes(policy_, script_hashes));
  }
  return response;
}

}  // namespace orvane::assets
