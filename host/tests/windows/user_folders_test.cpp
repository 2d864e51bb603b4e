/*
 * Checks where user_data_folder puts an application's data: the identifier becomes the last path
 * component, directly under the user's local application data, and an empty identifier gives an
 * error instead of a path.
 */
#include "runtime/windows/user_folders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace orvane::runtime::windows {
namespace {

std::wstring environment(const wchar_t* name) {
  // The buffer is large enough for any environment variable. An unset one gives length 0, so the
  // result is empty.
  std::wstring value(32768, L'\0');
  const DWORD length =
      GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  value.resize(length);
  return value;
}

TEST(WindowsUserFolders, KeepBrowserStorageUnderTheUsersLocalApplicationData) {
  auto folder = user_data_folder("example.orvane.desktop");
  ASSERT_TRUE(folder.ok()) << folder.error().message;
  const std::wstring local = environment(L"LOCALAPPDATA");
  ASSERT_FALSE(local.empty());
  // equivalent compares the directories themselves, not their spelling, so both have to exist.
  EXPECT_TRUE(std::filesystem::equivalent(folder->parent_path(), local));
  EXPECT_EQ(folder->filename().wstring(), L"example.orvane.desktop");
}

TEST(WindowsUserFolders, KeepAnIdentifierBeyondAsciiIntact) {
  // The bytes C3 B8 must become the single wide character 00F8.
  auto folder = user_data_folder("example.\xC3\xB8rvane.desktop");  // "ø", UTF-8
  ASSERT_TRUE(folder.ok()) << folder.error().message;
  EXPECT_EQ(folder->filename().wstring(), L"example.\u00F8rvane.desktop");
}

TEST(WindowsUserFolders, RefuseAnEmptyIdentifier) {
  auto folder = user_data_folder("");
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message, "the application identifier is empty");
}

}  // namespace
}  // namespace orvane::runtime::windows
