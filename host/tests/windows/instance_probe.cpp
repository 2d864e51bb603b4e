// A stand-in program for the one-copy test: claims the instance like the host does, and as the
// running copy shows and focuses its window when a later start hands over, writing the command
// line it was given to a file. Closing its window ends it.
//   orvane_instance_probe <identifier> <ready event> <handover file> [arguments...]
// A ready event "-" means none: the handover file is created empty once the probe is ready.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "runtime/windows/native_window.h"
#include "runtime/windows/single_instance.h"
#include "runtime/windows/wide_text.h"

using namespace orvane::runtime;
using namespace orvane::runtime::windows;

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  const std::wstring identifier = argv[1];
  const std::wstring ready_event = argv[2];
  const std::wstring handover_file = argv[3];

  std::unique_ptr<NativeWindow> window;
  auto claimed =
      SingleInstance::claim(identifier, GetCommandLineW(), [&](const std::wstring& line) {
        std::ofstream(std::filesystem::path(handover_file), std::ios::binary) << narrow(line);
        window->show();
        window->set_focus();
      });
  if (!claimed.ok()) return 3;
  if (std::holds_alternative<SingleInstance::Running>(*claimed)) return 0;

  WindowSettings settings;
  settings.label = "main";
  settings.title = "instance probe";
  settings.inner_size = Size{320, 240};
  settings.visible = false;
  auto created = NativeWindow::create(
      settings, NativeWindowEvents{.close_requested = [] { PostQuitMessage(0); }});
  if (!created.ok()) return 4;
  window = std::move(*created);
  if (ready_event == L"-") {
    // For callers that cannot wait on an event (a shell script): the file appears, empty.
    std::ofstream(std::filesystem::path(handover_file), std::ios::binary).flush();
  } else {
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready_event.c_str());
    if (ready == nullptr) return 5;
    SetEvent(ready);
    CloseHandle(ready);
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
