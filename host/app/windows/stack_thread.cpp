#include "app/stack_thread.h"

#include <windows.h>

#include <string>

#include "runtime/windows/system_error.h"

namespace orvane::app {

Result<void> run_on_stack_thread(std::size_t stack_bytes, const std::function<void()>& task) {
  // Without STACK_SIZE_PARAM_IS_A_RESERVATION the size would only be the first commit and the
  // reservation would stay the executable's default (1 MiB for the linker's default).
  HANDLE thread = CreateThread(
      nullptr, stack_bytes,
      [](LPVOID data) -> DWORD {
        (*static_cast<const std::function<void()>*>(data))();
        return 0;
      },
      const_cast<std::function<void()>*>(&task), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    return Error{"cannot start a thread: " + runtime::windows::system_error_text(GetLastError())};
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return success();
}

}  // namespace orvane::app
