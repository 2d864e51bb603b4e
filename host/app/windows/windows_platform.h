// What start-up takes from Windows: the configuration thread with its reserved stack, the asset
// table and its decompressor, standard error for failures, and the HTTP engine the caller
// chooses for the fetch bridge.
#pragma once

#include <functional>

#include "app/startup.h"

namespace orvane::app {

using HttpEngineChoice = std::function<runtime::HttpEngineFactory(runtime::UiDispatcher)>;

struct WindowsPlatformParts {
  HttpEngineChoice http_engine;
  const assets::AssetTable& assets;
  assets::Decompressor decompress;
};

Platform windows_platform(runtime::Runtime& runtime, WindowsPlatformParts parts);

}  // namespace orvane::app
