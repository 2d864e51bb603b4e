// The Orvane desktop companion on Linux. It takes no arguments and reads no configuration:
// everything it needs was fixed when it was built.
#include <iostream>
#include <string>

#include "app/build_settings.h"
#include "app/stack_thread.h"
#include "app/startup.h"
#include "assets/brotli_decompress.h"
#include "runtime/curl/curl_engine.h"
#include "runtime/gtk/gtk_runtime.h"
#include "tray/call_features.h"

int main() {
  using namespace orvane;
  runtime::gtk::GtkRuntime runtime;
  const app::BuildSettings settings = app::configured_build_settings();
  tray::CallFeatures calls(runtime, settings.app_origin);
  app::Platform platform{
      .runtime = runtime,
      .run_on_stack = app::run_on_stack_thread,
      .http_engine =
          [](runtime::UiDispatcher dispatch) {
            return runtime::CurlEngine::factory(std::move(dispatch),
                                                "Orvane/" + std::string(app::product().version));
          },
      .assets = assets::packaged_assets(),
      .decompress = assets::decompress_brotli,
      .errors = std::cerr,
      .register_state = nullptr,
      .register_commands = [&calls](runtime::Runtime&) { calls.register_commands(); },
      .setup = [&calls](runtime::AppHandle&) { return calls.create_tray(); },
  };
  return app::run_host(settings, platform);
}
