/*
 * Lets the first start claim a named mutex and listen on a message-only window, while a later
 * start finds that window and sends it its command line. The mutex decides which role a start has;
 * the window class name, built from the same identifier, is how the two meet. The sender waits for
 * the receiver's answer, so the receiving thread must be pumping messages.
 */
#include "runtime/windows/single_instance.h"

#include "runtime/windows/system_error.h"

namespace orvane::runtime::windows {
namespace {

// Tells the running copy's window what the data of a WM_COPYDATA is.
constexpr ULONG_PTR kCommandLineTag = 0x4F525631;  // "ORV1"

}  // namespace

Result<SingleInstance::Claim> SingleInstance::claim(const std::wstring& identifier,
                                                    const std::wstring& command_line,
                                                    Handover handover) {
  std::unique_ptr<SingleInstance> guard(new SingleInstance());
  guard->class_name_ = identifier + L".instance";
  // Local: one per logon session, so each signed-in user has a copy of their own.
  const std::wstring mutex_name = L"Local\\" + identifier + L".instance";
  guard->mutex_ = CreateMutexW(nullptr, TRUE, mutex_name.c_str());
  if (guard->mutex_ == nullptr)
    return fail("cannot create the instance lock: " + system_error_text(GetLastError()));
  // An existing mutex still yields a valid handle; only the last error tells the two cases apart,
  // so it must be read before any other system call.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // The first copy may hold the lock but not have its window yet: look for a while.
    HWND running = nullptr;
    // 200 tries with 25 ms between them wait about 5 seconds. Message-only windows are found only
    // when HWND_MESSAGE is given as the parent.
    for (int attempt = 0; attempt < 200 && running == nullptr; ++attempt) {
      running = FindWindowExW(HWND_MESSAGE, nullptr, guard->class_name_.c_str(), nullptr);
      if (running == nullptr) Sleep(25);
    }
    if (running == nullptr) return fail("another copy is starting but does not answer");
    // The running copy may then take the foreground, which this start has and it has not.
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    AllowSetForegroundWindow(process);
    COPYDATASTRUCT data{};
    data.dwData = kCommandLineTag;
    // The size is in bytes and includes the terminator: three characters make (3 + 1) * 2 = 8.
    data.cbData = static_cast<DWORD>((command_line.size() + 1) * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(command_line.c_str());
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG, 10000, &answer) == 0) {
      return fail("the running copy did not take over: " + system_error_text(GetLastError()));
    }
    return Claim(Running{});
  }

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &SingleInstance::procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = guard->class_name_.c_str();
  if (RegisterClassExW(&window_class) == 0)
    return fail("cannot register the instance window class: " + system_error_text(GetLastError()));
  guard->handover_ = std::move(handover);
  guard->hwnd_ = CreateWindowExW(0, guard->class_name_.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
  if (guard->hwnd_ == nullptr)
    return fail("cannot create the instance window: " + system_error_text(GetLastError()));
  // Moving the guard into the claim moves only the pointer; the object keeps its address, so this
  // stays valid until the destructor clears it.
  SetWindowLongPtrW(guard->hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(guard.get()));
  return Claim(std::move(guard));
}

SingleInstance::~SingleInstance() {
  if (hwnd_ != nullptr) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    // The window goes first, as a class cannot be unregistered while a window of it exists. The
    // mutex is let go last, once this copy has stopped listening.
    DestroyWindow(hwnd_);
    UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
  }
  if (mutex_ != nullptr) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

LRESULT CALLBACK SingleInstance::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<SingleInstance*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_COPYDATA && self != nullptr) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (data == nullptr || data->dwData != kCommandLineTag || data->cbData % sizeof(wchar_t) != 0)
      return FALSE;
    const auto* text = static_cast<const wchar_t*>(data->lpData);
    std::size_t length = data->cbData / sizeof(wchar_t);
    while (length > 0 && text[length - 1] == L'\0') --length;
    // The text belongs to the sender and is valid only during this message, so it is copied into a
    // string. The sender waits until the handover returns.
    if (self->handover_) self->handover_(std::wstring(text, length));
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace orvane::runtime::windows
