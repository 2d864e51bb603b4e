// The Orvane desktop companion on Windows. Its arguments are --hidden (start in the tray, as the
// Run key's entry does) and at most one phone link (tel: or sms:, as Windows passes a link it
// opens with Orvane); everything else it needs was fixed when it was built. One copy runs per
// user: a later start hands its command line to that copy and ends.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <variant>

#include "app/build_settings.h"
#include "app/product.h"
#include "app/windows/run_key_autostart.h"
#include "app/windows/windows_desktop.h"
#include "app/windows/windows_platform.h"
#include "runtime/windows/single_instance.h"
#include "runtime/windows/webview2_runtime.h"
#include "runtime/windows/wide_text.h"
#include "runtime/winhttp/winhttp_engine.h"
#include "tray/call_features.h"

namespace {

// A GUI program has no console of its own: failures go to the console of whoever started it.
void attach_parent_console() {
  if (AttachConsole(ATTACH_PARENT_PROCESS) == FALSE) return;
  FILE* reopened = nullptr;
  if (freopen_s(&reopened, "CONOUT$", "w", stderr) == 0) std::cerr.clear();
}

}  // namespace

int main() {
  using namespace orvane;
  attach_parent_console();
  const std::wstring command_line = GetCommandLineW();
  auto request = app::read_command_line(command_line);
  if (!request) {
    std::cerr << "orvane: " << request.error().message << "\n";
    return app::kFailureStatus;
  }

  const app::ProductData& product = app::product();
  runtime::windows::WebView2Runtime runtime(runtime::windows::load_webview2_loader);
  app::DesktopIntegration desktop = app::windows_desktop_integration(
      runtime,
      app::run_key_autostart(runtime::windows::widen(product.name), app::running_program_path()));
  if (request->link) desktop.keep_link(*request->link);

  // One copy per user: a later start's request reaches the running one's pages. Taken from
  // WM_COPYDATA and run once the sender has its answer, so that a slow page never holds it.
  runtime::UiDispatcher dispatch = runtime.ui_dispatcher();
  auto instance = runtime::windows::SingleInstance::claim(
      runtime::windows::widen(product.identifier), command_line,
      [&desktop, &dispatch](const std::wstring& later) {
        dispatch([&desktop, later] { app::hand_over(desktop, later); });
      });
  if (!instance) {
    std::cerr << "error while running Orvane desktop companion: " << instance.error().message
              << "\n";
    return app::kFailureStatus;
  }
  if (std::holds_alternative<runtime::windows::SingleInstance::Running>(*instance)) return 0;

  const app::BuildSettings settings = app::configured_build_settings();
  tray::CallFeatures calls(runtime, settings.app_origin);
  app::Platform platform = app::windows_platform(
      runtime, app::WindowsPlatformParts{
                   .http_engine =
                       [&product](runtime::UiDispatcher ui) {
                         return runtime::WinHttpEngine::factory(
                             std::move(ui),
                             runtime::WinHttpSettings{.user_agent = "Orvane/" +
                                                                    std::string(product.version)});
                       },
               });
  platform.start_hidden = request->hidden;
  platform.register_commands = [&calls, &desktop](runtime::Runtime&) {
    calls.register_commands();
    desktop.register_commands();
  };
  platform.setup = [&calls](runtime::AppHandle&) { return calls.create_tray(); };
  return app::run_host(settings, platform);
}
