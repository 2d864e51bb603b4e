// Start at login on Windows: a value under the user's Run key that starts the program hidden in
// the tray. Explorer's own switch for it (Task Manager's Startup tab, Settings' Startup apps)
// lives beside it under StartupApproved; an entry switched off there counts as off.
#pragma once

#include <string>

#include "app/desktop_integration.h"

namespace orvane::app {

inline constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kStartupApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The value's command: the program by its full path, quoted, with --hidden.
std::wstring run_key_command(const std::wstring& program);

// The value `name` under HKEY_CURRENT_USER's Run key, starting `program`.
AutostartSetting run_key_autostart(std::wstring name, std::wstring program);

// The running program's own file.
std::wstring running_program_path();

}  // namespace orvane::app
