/*
 * Turns Windows command lines into launch requests and connects the desktop commands to the
 * WebView2 runtime. The first start and a handed-over later one go through the same parser, so
 * both follow the same rules.
 */
#include "app/windows/windows_desktop.h"

// clang-format off
// windows.h first: shellapi.h needs its base types.
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <memory>
#include <vector>

#include "app/product.h"
#include "runtime/windows/wide_text.h"

namespace orvane::app {

Result<LaunchRequest> read_command_line(const std::wstring& command_line) {
  int count = 0;
  // Split as the C runtime splits a program's own arguments.
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> words(
      CommandLineToArgvW(command_line.c_str(), &count), &LocalFree);
  // The split words share one block, which LocalFree releases on every return path.
  if (!words) return fail("cannot read the command line");
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(runtime::windows::narrow(words.get()[i]));
  return read_launch_request(arguments);
}

DesktopIntegration windows_desktop_integration(runtime::windows::WebView2Runtime& runtime,
                                               AutostartSetting autostart) {
  // The callback keeps a reference to the runtime, which must outlive the returned integration. A
  // count of zero passes false as the last argument.
  return DesktopIntegration(runtime, std::move(autostart), [&runtime](std::uint64_t count) {
    const std::string_view name = product().name;
    runtime.show_unread(unread_title(name, count), unread_tooltip(name, count), count > 0);
  });
}

void hand_over(DesktopIntegration& desktop, const std::wstring& command_line) {
  if (auto request = read_command_line(command_line)) desktop.open(*request);
}

}  // namespace orvane::app
