// orvane_bench_probe: the host as built (same start-up, same packaged client), which also
// reports when the main window's page first painted something. It prints
//   first-paint <milliseconds since the Unix epoch>
// once, and keeps running until it is ended, so that its memory can be measured.
#include <glib.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <string>

#include "app/build_settings.h"
#include "app/stack_thread.h"
#include "app/startup.h"
#include "assets/brotli_decompress.h"
#include "runtime/curl/curl_engine.h"
#include "runtime/gtk/gtk_runtime.h"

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
  app::Platform platform{
      .runtime = host,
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
      .register_commands = nullptr,
      .setup = [&poll](runtime::AppHandle& /*app*/) -> Result<void> {
        g_timeout_add(
            20,
            [](gpointer data) -> gboolean {
              (*static_cast<const std::function<void()>*>(data))();
              return G_SOURCE_CONTINUE;
            },
            const_cast<std::function<void()>*>(&poll));  // NOLINT: GLib's user data is untyped
        return success();
      },
  };
  return app::run_host(app::configured_build_settings(), platform);
}
