// Start at login on Linux desktops: an XDG autostart entry in the user's configuration folder
// that starts the program hidden in the tray.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/desktop_integration.h"

namespace orvane::app {

// $XDG_CONFIG_HOME/autostart (or ~/.config/autostart)/<identifier>.desktop.
std::filesystem::path xdg_autostart_path(std::string_view identifier);

// The entry's text: the program by its full path, with --hidden.
std::string xdg_autostart_entry(std::string_view name, const std::filesystem::path& program);

AutostartSetting xdg_autostart(std::string identifier, std::string name,
                               std::filesystem::path program);

// The running program's own file, as the kernel knows it.
std::filesystem::path running_program_path();

}  // namespace orvane::app
