/*
 * Asks Windows for the text of an error code and trims it to fit inside a longer message: "Access
 * is denied." with its line break becomes "access is denied".
 */
#include "runtime/windows/system_error.h"

#include <windows.h>

#include <cctype>

#include "runtime/windows/wide_text.h"

namespace orvane::runtime::windows {

std::string system_error_text(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores a new buffer's address through the cast pointer, hence
  // LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments
  // are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) text = narrow(std::wstring_view(buffer, length));
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(code);
  // Leave "IP", "HTTP" and the like alone: only a capital followed by a small letter is a
  // sentence start.
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) != 0 &&
      std::islower(static_cast<unsigned char>(text[1])) != 0) {
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

}  // namespace orvane::runtime::windows
