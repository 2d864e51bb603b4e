// The product's own data: names, version and the default window icon.
#pragma once

#include <string_view>

#include "runtime/runtime.h"

namespace orvane::app {

struct ProductData {
  std::string_view name;
  std::string_view version;
  std::string_view identifier;  // the service's domain reversed, then "desktop"
  std::string_view description;
  runtime::IconImage icon;  // 16 x 16 RGBA
};

const ProductData& product();

}  // namespace orvane::app
