#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvane::assets {

struct Rewrite {
  std::string pattern;
  std::string target;
};

// Reads the static host's rewrite rules ("/messages/* /index.html 200", one a line, "#" starts
// a comment). Only rewrites (status 200) are kept: they are what lets a deep link land in the
// client. Redirects to other addresses are the static host's business, not the packaged copy's.
Result<std::vector<Rewrite>> parse_redirects(std::string_view text);

}  // namespace orvane::assets
