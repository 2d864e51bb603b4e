#include "runtime/windows/user_folders.h"

#include <shlobj.h>
#include <windows.h>

#include <memory>

#include "runtime/windows/system_error.h"
#include "runtime/windows/wide_text.h"

namespace orvane::runtime::windows {

Result<std::filesystem::path> user_data_folder(std::string_view identifier) {
  if (identifier.empty()) return fail("the application identifier is empty");
  PWSTR found = nullptr;
  const HRESULT status =
      SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &found);
  // The shell allocates the text even on some failures; it is always ours to free.
  const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(found, CoTaskMemFree);
  if (FAILED(status)) {
    return Error{"cannot find the local application data folder: " +
                 system_error_text(static_cast<std::uint32_t>(status))};
  }
  return std::filesystem::path(owned.get()) / widen(identifier);
}

}  // namespace orvane::runtime::windows
