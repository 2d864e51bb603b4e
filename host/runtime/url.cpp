/*
 * Splits an absolute URL into its parts, refusing the text at the first rule it breaks, and
 * matches the result against patterns. Url::parse is the one way in for text: resolve assembles a
 * full address and parses it again, and UrlPattern::parse reads a pattern as a URL. Pattern and
 * candidate thus get the same lower-casing, default-port and dot-segment treatment, which lets
 * matches compare scheme, host and port with plain equality and keep the glob for the path.
 */
#include "runtime/url.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace orvane::runtime {
namespace {

char lower(char c) {
  // tolower is undefined for a negative char other than EOF, so the cast comes first.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_scheme_char(char c) {
  return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
}

std::uint16_t default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return 0;
}

// Length of the scheme at the start of `text` (without its colon), or 0 when there is none.
std::size_t scheme_length(std::string_view text) {
  if (text.empty() || !is_alpha(text.front())) return 0;
  std::size_t i = 1;
  while (i < text.size() && is_scheme_char(text[i])) ++i;
  // The scan must stop on a colon: "next/a:b" stops at the slash and gives 0, so resolve takes it
  // as a relative path.
  return i < text.size() && text[i] == ':' ? i : 0;
}

Result<void> check_characters(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f) {
      return fail("url contains whitespace, control or non-ASCII characters");
    }
    if (c == '\\') return fail("url contains a back-slash");
    if (c == '"' || c == '<' || c == '>')
      return fail("url contains a character that must be percent-encoded");
  }
  return success();
}

Result<std::string> read_host(std::string_view host) {
  if (host.empty()) return fail("url has an empty host");
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return fail("url host is not a valid IPv6 literal");
    for (char c : host.substr(1, host.size() - 2)) {
      if (std::isxdigit(static_cast<unsigned char>(c)) == 0 && c != ':' && c != '.') {
        return fail("url host is not a valid IPv6 literal");
      }
    }
    return lowered(host);
  }
  for (char c : host) {
    if (c == '%') return fail("url host is percent-encoded");
    if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '.' && c != '_' && c != '~') {
      return fail("url host contains an invalid character");
    }
  }
  return lowered(host);
}

Result<std::optional<std::uint16_t>> read_port(std::string_view digits, std::string_view scheme) {
  if (digits.empty()) return std::optional<std::uint16_t>{};
  unsigned value = 0;
  const auto* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // from_chars reports overflow in ec and stops at the first non-digit, so "80x" fails on ptr !=
  // end and "70000" on the range test.
  if (ec != std::errc{} || ptr != end || value > 65535) return fail("url port is invalid");
  const auto port = static_cast<std::uint16_t>(value);
  // Port 443 on https is dropped, so both spellings give the same Url. The zero test keeps an
  // explicit 0 where default_port answers 0 for want of a default.
  if (port == default_port(scheme) && port != 0) return std::optional<std::uint16_t>{};
  return std::optional<std::uint16_t>{port};
}

bool is_dot(std::string_view segment) {
  return segment == "." || lowered(segment) == "%2e";
}

bool is_double_dot(std::string_view segment) {
  const std::string s = lowered(segment);
  return s == ".." || s == ".%2e" || s == "%2e." || s == "%2e%2e";
}

// Dot segments, encoded or not, are resolved here as a browser would, so that a path pattern
// cannot be stepped around with "/allowed/../elsewhere".
std::string remove_dot_segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 1;  // path always begins with "/"
  while (true) {
    const std::size_t slash = path.find('/', start);
    const bool last = slash == std::string_view::npos;
    const std::string_view segment =
        path.substr(start, last ? std::string_view::npos : slash - start);
    if (is_double_dot(segment)) {
      // At the root there is nothing to pop, so "/../a" becomes "/a".
      if (!out.empty()) out.pop_back();
      // A closing dot segment leaves an empty last segment, which keeps the trailing slash:
      // "/a/b/.." becomes "/a/", not "/a".
      if (last) out.emplace_back();
    } else if (is_dot(segment)) {
      if (last) out.emplace_back();
    } else {
      out.push_back(segment);
    }
    if (last) break;
    start = slash + 1;
  }
  std::string result;
  for (std::string_view segment : out) {
    result += '/';
    result += segment;
  }
  return result.empty() ? "/" : result;
}

// Walks both strings without recursion, going back only to the latest star, which takes one more
// character after a mismatch. For "/a*c" and "/acbc" the star first takes nothing and c matches at
// index 2; "bc" is then left over, so the star grows until it covers "cb" and the last c matches.
// A star also crosses slashes.
bool glob_match(std::string_view glob, std::string_view text) {
  std::size_t g = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (g < glob.size() && glob[g] == '*') {
      star = g++;
      resume = t;
    } else if (g < glob.size() && glob[g] == text[t]) {
      ++g;
      ++t;
    } else if (star != std::string_view::npos) {
      g = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

}  // namespace

Result<Url> Url::parse(std::string_view text) {
  if (text.empty()) return fail("url is empty");
  if (text.size() > kMaxUrlLength) return fail("url is longer than 8192 characters");
  if (auto checked = check_characters(text); !checked) return checked.error();

  const std::size_t scheme_end = scheme_length(text);
  if (scheme_end == 0) return fail("url has no scheme");
  Url url;
  url.scheme = lowered(text.substr(0, scheme_end));
  std::string_view rest = text.substr(scheme_end + 1);
  if (rest.substr(0, 2) != "//") return fail("url has no authority");
  rest.remove_prefix(2);

  const std::size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  // substr throws when its start is past the end, so an address that ends with its authority needs
  // the empty view.
  rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);

  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    url.userinfo = std::string(authority.substr(0, at));
    authority.remove_prefix(at + 1);
  }
  if (authority.empty()) return fail("url has an empty host");
  std::string_view host = authority;
  std::string_view port;
  // The search for the port's colon starts at the closing bracket, so the colons inside
  // "[::1]:8080" are passed over. Without a closing bracket it starts at 0, and read_host refuses
  // what it is given.
  const std::size_t bracket = authority.front() == '[' ? authority.find(']') : 0;
  const std::size_t colon = authority.find(':', bracket == std::string_view::npos ? 0 : bracket);
  if (colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  auto parsed_host = read_host(host);
  if (!parsed_host) return parsed_host.error();
  url.host = std::move(*parsed_host);
  auto parsed_port = read_port(port, url.scheme);
  if (!parsed_port) return parsed_port.error();
  url.port = *parsed_port;

  // The fragment is cut first because it may hold a question mark: "/a#b?c" has the fragment "b?c"
  // and no query.
  const std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  const std::size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  url.path = remove_dot_segments(rest.empty() ? "/" : rest);
  return url;
}

std::uint16_t Url::effective_port() const {
  return port ? *port : default_port(scheme);
}

std::string Url::origin() const {
  std::string out = scheme + "://" + host;
  if (port) out += ":" + std::to_string(*port);
  return out;
}

std::string Url::serialize() const {
  std::string out = scheme + "://";
  if (userinfo) out += *userinfo + "@";
  out += host;
  if (port) out += ":" + std::to_string(*port);
  out += path;
  if (query) out += "?" + *query;
  return out;
}

Result<Url> Url::resolve(std::string_view reference) const {
  if (scheme_length(reference) != 0) return parse(reference);
  if (reference.substr(0, 2) == "//") return parse(scheme + ":" + std::string(reference));
  const std::string base = serialize();
  const std::string before_path =
      base.substr(0, base.size() - path.size() - (query ? query->size() + 1 : 0));
  if (reference.empty()) return parse(base);
  switch (reference.front()) {
    case '/': return parse(before_path + std::string(reference));
    case '?': return parse(before_path + path + std::string(reference));
    case '#': return parse(base + std::string(reference));
    default:
      return parse(before_path + path.substr(0, path.rfind('/') + 1) + std::string(reference));
  }
}

Result<UrlPattern> UrlPattern::parse(std::string_view text) {
  auto url = Url::parse(text);
  if (!url) return Error{"invalid url pattern " + std::string(text) + ": " + url.error().message};
  if (url->userinfo || url->query || url->fragment) {
    return Error{"invalid url pattern " + std::string(text) +
                 ": only scheme, host, port and path are allowed"};
  }
  UrlPattern pattern;
  pattern.text_ = std::string(text);
  pattern.scheme_ = url->scheme;
  pattern.host_ = url->host;
  // The effective port is stored, so a pattern without a port and one that spells out the default
  // match the same URLs.
  pattern.port_ = url->effective_port();
  pattern.path_glob_ = url->path;
  return pattern;
}

std::string UrlPattern::origin() const {
  std::string out = scheme_ + "://" + host_;
  // Unlike Url::port, port_ holds the default too, so it is filtered out here; 0 is what a scheme
  // without a default gets.
  if (port_ != 0 && port_ != default_port(scheme_)) out += ":" + std::to_string(port_);
  return out;
}

bool UrlPattern::matches(const Url& url) const {
  return !url.userinfo && url.scheme == scheme_ && url.host == host_ &&
         url.effective_port() == port_ && glob_match(path_glob_, url.path);
}

// Text that Url::parse refuses matches no pattern; the caller gets false and no reason.
bool UrlPattern::matches(std::string_view url) const {
  auto parsed = Url::parse(url);
  return parsed && matches(*parsed);
}

}  // namespace orvane::runtime
