// The Orvane desktop companion on Linux. It takes no arguments and reads no configuration:
// everything it needs was fixed when it was built.
#include "app/build_settings.h"
#include "app/linux_platform.h"
#include "runtime/qt/qt_runtime.h"
#include "tray/call_features.h"

int main() {
  using namespace orvane;
  runtime::qt::QtRuntime runtime;
  const app::BuildSettings settings = app::configured_build_settings();
  tray::CallFeatures calls(runtime, settings.app_origin);
  app::Platform platform = app::linux_platform(runtime);
  platform.register_commands = [&calls](runtime::Runtime&) { calls.register_commands(); };
  platform.setup = [&calls](runtime::AppHandle&) { return calls.create_tray(); };
  return app::run_host(settings, platform);
}
