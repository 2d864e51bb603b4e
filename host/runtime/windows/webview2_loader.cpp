/*
 * Builds the factory that creates the WebView2 environment. The program's own folder gives the
 * path of the DLL, the export is looked up in it by name, and the function pointer is wrapped
 * together with a shared hold on the module. Each failing step returns an error that carries the
 * system's text.
 */
#include "runtime/windows/webview2_loader.h"

#include <filesystem>
#include <string>

#include "runtime/windows/system_error.h"

namespace orvane::runtime::windows {
namespace {

using CreateFunction =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

struct LibraryRelease {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Library = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryRelease>;

std::filesystem::path program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A path that does not fit fills the buffer and returns its full size, so only a smaller
    // length means success; the buffer then grows from 260 to 520, 1040 and so on.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return std::filesystem::path(path).parent_path();
}

}  // namespace

Result<EnvironmentFactory> load_webview2_loader() {
  // The full path: the loader is ours, beside the program, never one found on the search path.
  const std::filesystem::path dll = program_folder() / L"WebView2Loader.dll";
  Library library(LoadLibraryW(dll.c_str()));
  if (!library) {
    return fail("cannot load WebView2Loader.dll: " + system_error_text(GetLastError()));
  }
  auto create = reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(
      GetProcAddress(library.get(), "CreateCoreWebView2EnvironmentWithOptions")));
  if (create == nullptr) {
    return fail("WebView2Loader.dll has no CreateCoreWebView2EnvironmentWithOptions: " +
                system_error_text(GetLastError()));
  }
  // The function pointer is valid only while the DLL is loaded, so the module moves from the
  // unique owner into one that copies of the factory share.
  auto held = std::shared_ptr<std::remove_pointer_t<HMODULE>>(library.release(), LibraryRelease{});
  return EnvironmentFactory(
      [held, create](PCWSTR browser_folder, PCWSTR user_data_folder,
                     ICoreWebView2EnvironmentOptions* options,
                     ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) {
        return create(browser_folder, user_data_folder, options, completed);
      });
}

}  // namespace orvane::runtime::windows
