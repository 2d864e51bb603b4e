// The Orvane desktop companion on Windows. It reads no configuration: everything it needs was
// fixed when it was built. The command line is handed to the running copy when there is one.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <variant>

#include "app/build_settings.h"
#include "app/product.h"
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

// Nothing is packaged into this build yet: every path at the local origin is not found.
const orvane::assets::AssetTable kNoAssets{};

}  // namespace

int main() {
  using namespace orvane;
  attach_parent_console();
  runtime::windows::WebView2Runtime runtime(runtime::windows::load_webview2_loader);

  // One copy per user: a later start brings the running one's main window forward.
  auto instance = runtime::windows::SingleInstance::claim(
      runtime::windows::widen(app::product().identifier), GetCommandLineW(),
      [&runtime](const std::wstring& /*command_line*/) {
        if (runtime::Window* main = runtime.find_window("main")) {
          (void)main->show();
          (void)main->set_focus();
        }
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
                       [](runtime::UiDispatcher dispatch) {
                         return runtime::WinHttpEngine::factory(
                             std::move(dispatch),
                             runtime::WinHttpSettings{
                                 .user_agent = "Orvane/" + std::string(app::product().version)});
                       },
                   .assets = kNoAssets,
                   .decompress = [](const assets::AssetFile&) -> Result<runtime::Bytes> {
                     return fail("this build has no packaged client");
                   },
               });
  platform.register_commands = [&calls](runtime::Runtime&) { calls.register_commands(); };
  platform.setup = [&calls](runtime::AppHandle&) { return calls.create_tray(); };
  return app::run_host(settings, platform);
}
