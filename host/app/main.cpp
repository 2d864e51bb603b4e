// The Orvane desktop companion on Linux. Its arguments are --hidden (start in the tray, as start
// at login does) and at most one phone link; everything else it needs was fixed when it was
// built. One copy runs per user: a later start hands its arguments to that copy and ends.
#include <chrono>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "app/build_settings.h"
#include "app/desktop_integration.h"
#include "app/launch_request.h"
#include "app/linux_platform.h"
#include "app/posix/single_instance.h"
#include "app/posix/xdg_autostart.h"
#include "runtime/qt/qt_runtime.h"
#include "runtime/qt/session_resume.h"
#include "tray/call_features.h"

int main(int argc, char** argv) {
  using namespace orvane;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  auto request = app::read_launch_request(arguments);
  if (!request) {
    std::cerr << "orvane: " << request.error().message << "\n";
    return app::kFailureStatus;
  }
  const app::ProductData& product = app::product();
  auto claim =
      app::SingleInstance::claim(std::string(product.identifier), app::launch_arguments(*request));
  if (!claim) {
    std::cerr << "orvane: " << claim.error().message << "\n";
    return app::kFailureStatus;
  }
  if (std::holds_alternative<app::SingleInstance::HandedOver>(*claim)) return 0;
  auto& instance = std::get<std::unique_ptr<app::SingleInstance>>(*claim);

  runtime::qt::QtRuntime runtime;
  const app::BuildSettings settings = app::configured_build_settings();
  tray::CallFeatures calls(runtime, settings.app_origin);
  app::DesktopIntegration desktop(
      runtime,
      app::xdg_autostart(std::string(product.identifier), std::string(product.name),
                         app::running_program_path()),
      [&runtime, &product](std::uint64_t count) {
        runtime.show_unread(app::unread_title(product.name, count),
                            app::unread_tooltip(product.name, count), count > 0);
      });
  if (request->link) desktop.keep_link(*request->link);
  runtime::qt::SessionResume resume([&desktop] { desktop.session_resumed(); });

  app::Platform platform = app::linux_platform(runtime);
  platform.start_hidden = request->hidden;
  // A start at login can come before the desktop's panel; the tray icon is the only way back to
  // a hidden window, so it waits for the panel's tray rather than go where nothing shows it.
  if (request->hidden) runtime.wait_for_desktop_tray(std::chrono::seconds(60));
  platform.register_commands = [&calls, &desktop](runtime::Runtime&) {
    calls.register_commands();
    desktop.register_commands();
  };
  platform.setup = [&](runtime::AppHandle&) -> Result<void> {
    if (auto made = calls.create_tray(); !made) return made;
    // Without a system bus the program runs on; only the resume after sleep goes unnoticed.
    (void)resume.listen();
    instance->serve([dispatch = runtime.ui_dispatcher(), &desktop](std::vector<std::string> later) {
      dispatch([&desktop, later = std::move(later)] {
        // Read again here: the running copy trusts no other process's reading.
        if (auto handed = app::read_launch_request(later)) desktop.open(*handed);
      });
    });
    return success();
  };
  return app::run_host(settings, platform);
}
