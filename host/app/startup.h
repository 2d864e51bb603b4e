// Start-up: builds the configuration on its 8 MiB thread, registers the fetch bridge, the parts
// that other modules contribute and the window-close rule, then runs the application with the
// main window. Every failure becomes one line on standard error and exit status 101, here and
// nowhere else.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>

#include "app/configuration.h"
#include "assets/asset_server.h"
#include "common/result.h"
#include "runtime/fetch_bridge.h"
#include "runtime/http_engine.h"
#include "runtime/runtime.h"

namespace orvane::app {

inline constexpr std::size_t kConfigurationStackBytes = std::size_t{8} << 20U;
inline constexpr int kFailureStatus = 101;

using StackThreadRunner =
    std::function<Result<void>(std::size_t stack_bytes, const std::function<void()>& task)>;

// What start-up needs from the platform and from the rest of the host.
struct Platform {
  runtime::Runtime& runtime;
  StackThreadRunner run_on_stack;
  std::function<runtime::HttpEngineFactory(runtime::UiDispatcher)> http_engine;
  const assets::AssetTable& assets;
  assets::Decompressor decompress;
  std::ostream& errors;
  // Managed state and host commands of other modules, registered after the fetch bridge.
  std::function<void(runtime::Runtime&)> register_state;
  std::function<void(runtime::Runtime&)> register_commands;
  // The set-up step (the tray), run once the application has started.
  runtime::SetupStep setup;
  // Start in the tray without showing the main window (start at login).
  bool start_hidden = false;
};

// What start-up built, kept alive while the application runs.
struct PreparedHost {
  HostConfiguration config;
  std::unique_ptr<runtime::FetchBridge> fetch_bridge;
  std::unique_ptr<assets::AssetServer> asset_server;
  runtime::RunSettings run_settings;
};

// Steps 1 to 6: everything before the application runs. The error is the line to print.
Result<std::unique_ptr<PreparedHost>> prepare_host(const BuildSettings& settings,
                                                   Platform& platform);

// The whole start-up; answers the process's exit status.
int run_host(const BuildSettings& settings, Platform& platform);

}  // namespace orvane::app
