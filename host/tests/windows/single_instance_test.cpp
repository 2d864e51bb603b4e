// One running copy, with two real processes under Wine: the second start hands its command line
// to the first and ends with status 0; the first brings its window forward.
#include "runtime/windows/single_instance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace orvane::runtime::windows {
namespace {

// The smart pointer skips its deleter when it holds null, so a failed start() closes nothing.
struct HandleClose {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleClose>;

// The probe is looked for beside the test executable, so the two have to be placed in one
// directory.
std::filesystem::path probe_path() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(self).parent_path() / L"orvane_instance_probe.exe";
}

Handle start(const std::wstring& arguments) {
  // The program path is quoted because it may contain spaces. The arguments follow unchanged, so
  // callers quote their own, as the test does for the handover path.
  std::wstring command = L"\"" + probe_path().wstring() + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line it is given, hence the mutable string.
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process) == FALSE)
    return nullptr;
  // The caller owns both handles that a successful CreateProcessW returns. The thread's is closed
  // here, the process's passes to the result.
  CloseHandle(process.hThread);
  return Handle(process.hProcess);
}

DWORD wait_for_exit(HANDLE process) {
  EXPECT_EQ(WaitForSingleObject(process, 60000), WAIT_OBJECT_0);
  // The 999 stays if the exit code can't be read, so a comparison with 0 fails.
  DWORD status = 999;
  GetExitCodeProcess(process, &status);
  return status;
}

TEST(SingleInstance, ASecondStartHandsItsCommandLineToTheFirstAndEnds) {
  // The process id keeps test processes running at the same time from claiming each other's
  // identifier.
  const std::wstring identifier = L"com.orvane.test." + std::to_wstring(GetCurrentProcessId());
  const std::wstring ready_name = identifier + L".ready";
  const std::filesystem::path handover =
      std::filesystem::temp_directory_path() / (identifier + L".handover");
  std::filesystem::remove(handover);
  // The event is manual-reset and unset, and it exists before the first process starts, so its
  // signal can't be missed.
  Handle ready(CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str()));
  ASSERT_TRUE(ready);

  const std::wstring common = identifier + L" " + ready_name + L" \"" + handover.wstring() + L"\"";
  Handle first = start(common + L" --first");
  ASSERT_TRUE(first);
  // The second process starts only after this signal, so the two don't race to be first.
  ASSERT_EQ(WaitForSingleObject(ready.get(), 60000), WAIT_OBJECT_0);
  HWND window = FindWindowW(L"OrvaneWindow", L"instance probe");
  ASSERT_NE(window, nullptr);
  // Hidden now, so being visible later can be put down to the second start.
  EXPECT_EQ(IsWindowVisible(window), FALSE);

  Handle second = start(common + L" tel:+13125550142");
  ASSERT_TRUE(second);
  EXPECT_EQ(wait_for_exit(second.get()), 0U);

  // The first copy is still running, with its window shown and in front.
  EXPECT_EQ(WaitForSingleObject(first.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_NE(IsWindowVisible(window), FALSE);
  EXPECT_EQ(GetForegroundWindow(), window);
  std::string line;
  {
    // The inner scope closes the file before it is removed at the end.
    std::ifstream file(handover, std::ios::binary);
    line.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(line.find("tel:+13125550142"), std::string::npos) << "handed over: " << line;
  EXPECT_EQ(line.find("--first"), std::string::npos) << "handed over: " << line;

  // WM_CLOSE is posted, not sent, so the test goes straight on to the timed wait below.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(wait_for_exit(first.get()), 0U);

  // With the first copy gone, the next start is the running copy itself.
  auto claimed = SingleInstance::claim(identifier, L"again", [](const std::wstring&) {});
  ASSERT_TRUE(claimed.ok()) << claimed.error().message;
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(*claimed));
  std::filesystem::remove(handover);
}

}  // namespace
}  // namespace orvane::runtime::windows
