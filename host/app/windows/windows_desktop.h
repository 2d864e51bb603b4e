// The desktop commands on Windows: start at login through the Run key, the unread count in the
// main window's title and the tray, and phone links from the command line, the first start's
// or a later one's handed over to the running copy.
//
// Thread rule: UI thread only.
#pragma once

#include <string>

#include "app/desktop_integration.h"
#include "app/launch_request.h"
#include "common/result.h"
#include "runtime/windows/webview2_runtime.h"

namespace orvane::app {

// A command line as GetCommandLineW gives it, the program's own name first (and skipped).
Result<LaunchRequest> read_command_line(const std::wstring& command_line);

DesktopIntegration windows_desktop_integration(runtime::windows::WebView2Runtime& runtime,
                                               AutostartSetting autostart);

// A later start's command line: read again here, since the running copy trusts no other
// process's reading. A refused one changes nothing (the later start has said why already).
void hand_over(DesktopIntegration& desktop, const std::wstring& command_line);

}  // namespace orvane::app
