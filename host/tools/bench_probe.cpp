// orvane_bench_probe: the host as built (same start-up, tray and packaged client), which also
// reports when the main window's page first painted something. It prints
//   first-paint <milliseconds since the Unix epoch>
// once, and keeps running until it is ended, so that its memory can be measured.
//
// For the benches that sign a member in, it takes other origins than the build's, and commands
// on its standard input, one a line:
//   orvane_bench_probe [--app-origin <origin>] [--api-origin <origin>]
//   eval <function body>   runs it in the main window's page; prints "result <JSON>" or "error
//   <text>" hide                   hides the main window, as its close button does; prints "hidden"
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "app/build_settings.h"
#include "app/linux_platform.h"
#include "runtime/qt/qt_runtime.h"
#include "tray/call_features.h"

namespace {

// Reads the commands on standard input for as long as it is open.
void follow_commands(orvane::runtime::qt::QtRuntime& host) {
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read,
                                       QCoreApplication::instance());  // ends with the application
  auto pending = std::make_shared<std::string>();
  QObject::connect(notifier, &QSocketNotifier::activated, [&host, notifier, pending] {
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      notifier->setEnabled(false);
      return;
    }
    pending->append(buffer, static_cast<std::size_t>(got));
    for (auto end = pending->find('\n'); end != std::string::npos; end = pending->find('\n')) {
      const std::string line = pending->substr(0, end);
      pending->erase(0, end + 1);
      if (line == "hide") {
        if (auto* main = host.find_window("main")) (void)main->hide();
        std::cout << "hidden" << std::endl;
      } else if (line.starts_with("eval ")) {
        host.evaluate("main", line.substr(5), [](orvane::Result<orvane::runtime::Json> value) {
          if (value) {
            std::cout << "result " << value->dump() << std::endl;
          } else {
            std::cout << "error " << value.error().message << std::endl;
          }
        });
      }
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane;
  app::BuildSettings settings = app::configured_build_settings();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--app-origin" && i + 1 < argc) {
      settings.app_origin = argv[++i];
    } else if (arg == "--api-origin" && i + 1 < argc) {
      settings.api_origin = argv[++i];
    }
  }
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
  tray::CallFeatures calls(host, settings.app_origin);
  app::Platform platform = app::linux_platform(host);
  platform.register_commands = [&calls](runtime::Runtime&) { calls.register_commands(); };
  platform.setup = [&calls, &poll, &reported, &host](runtime::AppHandle& /*app*/) -> Result<void> {
    if (auto tray = calls.create_tray(); !tray) return tray;
    auto* timer = new QTimer(QCoreApplication::instance());  // ends with the application
    // Polls until the first paint only: a bench of the idle host must not wake the page.
    QObject::connect(timer, &QTimer::timeout, [timer, &poll, &reported] {
      if (reported) return timer->stop();
      poll();
    });
    timer->start(20);
    follow_commands(host);
    return success();
  };
  return app::run_host(settings, platform);
}
