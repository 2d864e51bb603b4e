// orvane_bench_probe: the host as built (same start-up, tray and packaged client), which also
// reports when the main window's page first painted something. It prints
//   first-paint <milliseconds since the Unix epoch>
// once, and keeps running until it is ended, so that its memory can be measured.
#include <QCoreApplication>
#include <QTimer>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>

#include "app/build_settings.h"
#include "app/linux_platform.h"
#include "runtime/qt/qt_runtime.h"
#include "tray/call_features.h"

int main() {
  using namespace orvane;
  runtime::qt::QtRuntime host;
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
    auto* timer = new QTimer(QCoreApplication::instance());  // ends with the application
    QObject::connect(timer, &QTimer::timeout, poll);
    timer->start(20);
    return success();
  };
  return app::run_host(settings, platform);
}
