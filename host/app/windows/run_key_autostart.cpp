/*
 * Reads and writes the start-at-login setting as registry values of the current user. The setting
 * is on when the Run value exists and Explorer's value of the same name does not switch it off.
 * Both directions of a write also delete Explorer's value, so an old switch-off cannot outlive a
 * new choice.
 */
#include "app/windows/run_key_autostart.h"

#include <windows.h>

#include <vector>

#include "runtime/windows/system_error.h"

namespace orvane::app {
namespace {

using runtime::windows::system_error_text;

std::string describe(LSTATUS status) {
  return system_error_text(static_cast<std::uint32_t>(status));
}

// Explorer's switch: the first byte of its binary value is even while the entry may run.
bool switched_off_by_explorer(const std::wstring& name) {
  std::vector<BYTE> value(12);
  DWORD size = static_cast<DWORD>(value.size());
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kStartupApprovedKey, name.c_str(),
                                      RRF_RT_REG_BINARY, nullptr, value.data(), &size);
  // A first byte of 2 gives 2 & 1 = 0, still on; 3 gives 1, switched off. A missing or unreadable
  // value counts as not switched off.
  return status == ERROR_SUCCESS && size > 0 && (value[0] & 1U) != 0;
}

}  // namespace

std::wstring run_key_command(const std::wstring& program) {
  return L"\"" + program + L"\" --hidden";
}

AutostartSetting run_key_autostart(std::wstring name, std::wstring program) {
  AutostartSetting setting;
  setting.read = [name]() -> Result<bool> {
    DWORD size = 0;
    // With no data buffer this asks only whether a string value exists; the command in it is not
    // compared with the current program.
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(),
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS)
      return fail("cannot read the start-at-login entry: " + describe(status));
    return !switched_off_by_explorer(name);
  };
  setting.write = [name, program](bool enabled) -> Result<void> {
    if (!enabled) {
      // A value that is already absent counts as success, so switching off twice is harmless.
      LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str());
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return fail("cannot remove the start-at-login entry: " + describe(status));
      // Explorer's switch goes with the entry, so that a later "on" starts afresh.
      (void)RegDeleteKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, name.c_str());
      return success();
    }
    const std::wstring command = run_key_command(program);
    // The size is in bytes and includes the terminating null: a command of 19 characters is stored
    // as (19 + 1) * 2 = 40 bytes.
    const LSTATUS status =
        RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), REG_SZ, command.c_str(),
                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
      return fail("cannot write the start-at-login entry: " + describe(status));
    // The member asked for it here: an earlier switch-off in Explorer no longer holds.
    (void)RegDeleteKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, name.c_str());
    return success();
  };
  return setting;
}

std::wstring running_program_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A path that does not fit is cut and the returned length equals the buffer size. Only a
    // smaller length is therefore complete; otherwise the buffer doubles, 260 to 520 and so on.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L"orvane.exe";
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace orvane::app
