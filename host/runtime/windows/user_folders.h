// Where the pages' browser storage lives on Windows: a folder of the product's own under the
// user's local application data, so that it survives a restart and stays on this computer.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace orvane::runtime::windows {

// <local application data>\<identifier>; not created here (the webview creates it on first use).
Result<std::filesystem::path> user_data_folder(std::string_view identifier);

}  // namespace orvane::runtime::windows
