/*
 * Turns rewrite text into pattern and target pairs in their given order, stopping at the first
 * faulty line.
 */
#include "assets/redirects.h"

#include <sstream>

namespace orvane::assets {

Result<std::vector<Rewrite>> parse_redirects(std::string_view text) {
  std::vector<Rewrite> rewrites;
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string from;
    std::string to;
    std::string status;
    if (!(fields >> from)) continue;
    if (!(fields >> to))
      return Error{"_redirects line " + std::to_string(number) + " has no target"};
    fields >> status;
    if (status == "200") {
      if (from.front() != '/' || to.front() != '/') {
        return Error{"_redirects line " + std::to_string(number) + " rewrites outside the site"};
      }
      rewrites.push_back({from, to});
    }
  }
  return rewrites;
}

}  // namespace orvane::assets
