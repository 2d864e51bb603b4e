// orvane_bench_probe: the host as built (same start-up, tray and packaged client), which also
// reports when the main window's page first painted something. It prints
//   first-paint <milliseconds since the Unix epoch>
// once, and keeps running until it is ended, so that its memory can be measured.
#include <glib.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <string>

#include "app/build_settings.h"
#include "app/linux_platform.h"
#include "runtime/gtk/gtk_runtime.h"
#include "tray/call_features.h"

int main() {
  using namespace orvane;
  runtime::gtk::GtkRuntime host;
  bool reported = false;
  const std::function<void()> poll = [&host, &reported] {
    host.evaluate("main",
                  "const paint = performance.getEntriesByName('first-contentful-paint')[0];"
                  "return paint ? performance.timeOrigin + paint.startTime : null;",
                  [&reported](Result<runtime::Json> value) {
                    if (reported || !value || !value->is_number()) return;
                    reported = true;
                    std::cout << "first-paint " << std::llround(value->get<double>()) << std::endl;
                  });
  };
  const app::BuildSettings settings = app::configured_build_settings();
  tray::CallFeatures calls(host, settings.app_origin);
  app::Platform platform = app::linux_platform(host);
  platform.register_commands = [&calls](runtime::Runtime&) { calls.register_commands(); };
  platform.setup = [&calls, &poll](runtime::AppHandle& /*app*/) -> Result<void> {
    if (auto tray = calls.create_tray(); !tray) return tray;
    g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
          (*static_cast<const std::function<void()>*>(data))();
          return G_SOURCE_CONTINUE;
        },
        const_cast<std::function<void()>*>(&poll));  // NOLINT: GLib's user data is untyped
    return success();
  };
  return app::run_host(settings, platform);
}
