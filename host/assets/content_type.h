#pragma once

#include <string_view>

namespace orvane::assets {

// The content type the host answers for a packaged file, by the file name's extension.
std::string_view content_type_for(std::string_view path);

}  // namespace orvane::assets
