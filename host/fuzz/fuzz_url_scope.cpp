// The URL reader behind the fetch bridge's scope and the permission checks. The input is
// "url\nsecond": the URL, and a reference resolved against it that is also read as a pattern.
// What the reader accepts must read back unchanged from its own serialisation, and so must
// every resolved reference.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/url.h"

namespace {

using orvane::runtime::Url;
using orvane::runtime::UrlPattern;

// A URL written by the host must mean the same when read again.
void check_stable(const Url& url) {
  const std::string text = url.serialize();
  const auto again = Url::parse(text);
  if (!again || again->serialize() != text || again->origin() != url.origin()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view first = input.substr(0, split);
  const std::string_view second = split == std::string_view::npos ? "" : input.substr(split + 1);

  const auto url = Url::parse(first);
  if (url) {
    check_stable(*url);
    (void)url->effective_port();
    if (const auto resolved = url->resolve(second)) check_stable(*resolved);
  }
  if (const auto pattern = UrlPattern::parse(second)) {
    (void)pattern->origin();
    const bool by_text = pattern->matches(first);
    if (url && by_text != pattern->matches(*url)) std::abort();
    if (!url && by_text) std::abort();
  }
  return 0;
}
