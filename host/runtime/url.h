// A strict reader for the absolute URLs that cross the host's trust boundary: page addresses
// checked against the permission set, and addresses handed to the HTTP fetch bridge. It accepts
// only hierarchical URLs with an authority and refuses anything a browser would have normalised
// away (whitespace, control characters, back-slashes, non-ASCII, percent-encoded hosts), so that
// what we match is exactly what we later send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace orvane::runtime {

inline constexpr std::size_t kMaxUrlLength = 8192;

struct Url {
  std::string scheme;  // lower case
  std::optional<std::string> userinfo;
  std::string host;                   // lower case; IPv6 literals keep their brackets
  std::optional<std::uint16_t> port;  // only when given and not the scheme's default
  std::string path;                   // never empty; dot segments removed
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  static Result<Url> parse(std::string_view text);

  // The default port of http(s) and ws(s); 0 for schemes without one (such as orvane).
  [[nodiscard]] std::uint16_t effective_port() const;
  // scheme://host[:port], the form used in policies and origin comparisons.
  [[nodiscard]] std::string origin() const;
  // The address without its fragment: what goes on the wire.
  [[nodiscard]] std::string serialize() const;
  // Resolves a reference (such as a Location header) against this URL.
  [[nodiscard]] Result<Url> resolve(std::string_view reference) const;
};

// A URL pattern of the form "scheme://host[:port]/path-glob", where "*" in the path matches any
// run of characters. Scheme, host and port must match exactly; a URL with user-info never
// matches; the query and fragment are not looked at.
class UrlPattern {
 public:
  static Result<UrlPattern> parse(std::string_view text);

  [[nodiscard]] bool matches(const Url& url) const;
  [[nodiscard]] bool matches(std::string_view url) const;
  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] const std::string& scheme() const { return scheme_; }
  [[nodiscard]] const std::string& host() const { return host_; }
  // scheme://host[:port] as a page's location.origin reads, the default port left out.
  [[nodiscard]] std::string origin() const;

 private:
  std::string text_;
  std::string scheme_;
  std::string host_;
  std::uint16_t port_ = 0;
  std::string path_glob_;
};

}  // namespace orvane::runtime
