// The static host's rewrite rules, read when the client's build is packed: any text, and every
// rule kept must be a rewrite inside the site.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "assets/redirects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto rewrites = orvane::assets::parse_redirects(text);
  if (!rewrites) return 0;
  for (const auto& rule : *rewrites) {
    if (rule.pattern.empty() || rule.target.empty() || rule.pattern.front() != '/' ||
        rule.target.front() != '/') {
      std::abort();
    }
  }
  return 0;
}
