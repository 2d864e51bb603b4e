// What start-up takes from Windows: the configuration thread with its reserved stack, the
// packaged client (its files stored as they are: the Windows build has no brotli decoder),
// standard error for failures, and the HTTP engine the caller chooses for the fetch bridge.
#pragma once

#include <functional>

#include "app/startup.h"

namespace orvane::app {

using HttpEngineChoice = std::function<runtime::HttpEngineFactory(runtime::UiDispatcher)>;

struct WindowsPlatformParts {
  HttpEngineChoice http_engine;
};

// A file of the Windows asset table, which the packer stored uncompressed.
Result<runtime::Bytes> read_stored_asset(const assets::AssetFile& file);

Platform windows_platform(runtime::Runtime& runtime, WindowsPlatformParts parts);

}  // namespace orvane::app
