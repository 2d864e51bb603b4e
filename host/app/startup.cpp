#include "app/startup.h"

#include <exception>
#include <optional>

namespace orvane::app {

Result<std::unique_ptr<PreparedHost>> prepare_host(const BuildSettings& settings,
                                                   Platform& platform) {
  // 1. The configuration, on a thread of its own with a large stack.
  std::optional<Result<HostConfiguration>> built;
  auto ran = platform.run_on_stack(kConfigurationStackBytes, [&] {
    try {
      built.emplace(build_configuration(settings));
    } catch (const std::exception& e) {
      built.emplace(Error{e.what()});
    }
  });
  if (!ran) return fail("unable to create thread with 8MiB stack");
  if (!built || !*built) {
    return Error{"invalid host configuration: " +
                 (built ? built->error().message : std::string("not built"))};
  }

  auto host = std::make_unique<PreparedHost>();
  host->config = std::move(built->value());
  runtime::Runtime& runtime = platform.runtime;

  // 2. The HTTP fetch bridge, scoped to the API origin.
  host->fetch_bridge = std::make_unique<runtime::FetchBridge>(
      host->config.fetch_scope, platform.http_engine(runtime.ui_dispatcher()));
  host->fetch_bridge->install(runtime);
  // 3. Managed state.
  if (platform.register_state) platform.register_state(runtime);
  // 4. The set-up step is handed to run() below.
  // 5. The window-close rule: closing hides, it never ends the program or destroys a window.
  runtime.set_close_rule([](runtime::AppHandle& /*app*/, runtime::Window& window) {
    (void)window.hide();  // a window that cannot be hidden keeps its state
    return true;
  });
  // 6. Host commands.
  if (platform.register_commands) platform.register_commands(runtime);

  host->asset_server = std::make_unique<assets::AssetServer>(
      platform.assets, host->config.content_security_policy, platform.decompress);
  runtime::WindowSettings main_window = host->config.main_window;
  if (platform.start_hidden) main_window.visible = false;
  host->run_settings = runtime::RunSettings{
      .identifier = std::string(host->config.product->identifier),
      .windows = {main_window},
      .permissions = host->config.permissions,
      .assets = host->asset_server.get(),
      .default_icon = host->config.product->icon,
  };
  return host;
}

int run_host(const BuildSettings& settings, Platform& platform) {
  auto host = prepare_host(settings, platform);
  if (!host) {
    platform.errors << host.error().message << "\n";
    return kFailureStatus;
  }
  // 7. Run until the application is asked to quit.
  auto status = platform.runtime.run((*host)->run_settings, platform.setup);
  if (!status) {
    platform.errors << "error while running Orvane desktop companion: " << status.error().message
                    << "\n";
    return kFailureStatus;
  }
  return *status;
}

}  // namespace orvane::app
