/*
 * Builds the text a failed transfer ends with. Codes in WinHTTP's range try the module's message
 * table, then the built-in list, then a text with the bare number, so the result is not empty for
 * them; other codes go to the system's lookup. The certificate reasons are made separately, as a
 * suffix that on_step appends to the text of a secure failure.
 */
#include "runtime/winhttp/transport_errors.h"

#include <memory>
#include <string_view>

#include "runtime/windows/system_error.h"
#include "runtime/windows/wide_text.h"

namespace orvane::runtime::winhttp {
namespace {

std::string trimmed_message(std::wstring_view message) {
  std::string text = windows::narrow(message);
  // Strips line ends, spaces and full stops so that more text can follow: "The operation timed
  // out.\r\n" becomes "The operation timed out", and the step below makes its first letter small.
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  // A capital followed by a small letter starts a sentence; "HTTP" and the like stay.
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

// What Windows' winhttp.dll says for the failures a member meets, for a WinHTTP that carries no
// texts of its own (Wine's).
const char* known_winhttp_text(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT: return "the operation timed out";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server name or address could not be resolved";
    case ERROR_WINHTTP_OPERATION_CANCELLED: return "the operation was canceled";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "a connection with the server could not be established";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "the connection with the server was terminated abnormally";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "the server returned an invalid or unrecognized response";
    case ERROR_WINHTTP_SECURE_FAILURE: return "a security error occurred";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return "an error occurred in the secure channel support";
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED: return "the server requires a client certificate";
    case ERROR_WINHTTP_AUTODETECTION_FAILED: return "the proxy settings could not be detected";
    // Null tells transport_error_text to fall back to the text with the number.
    default: return nullptr;
  }
}

}  // namespace

std::string transport_error_text(DWORD code) {
  if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the function allocates the text itself and stores its address in
    // `buffer`, hence the cast of the pointer's own address. IGNORE_INSERTS leaves placeholders
    // such as %1 as they are, since no arguments are passed for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    // Takes the buffer before any return, as it must be freed with LocalFree; when the call failed
    // and left it null, nothing is freed.
    const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(buffer, LocalFree);
    if (length != 0 && buffer != nullptr) {
      std::string text = trimmed_message(std::wstring_view(buffer, length));
      // A message made up of nothing but trimmed characters counts as missing and falls through to
      // the list.
      if (!text.empty()) return text;
    }
    if (const char* known = known_winhttp_text(code)) return known;
    return "HTTP transfer error " + std::to_string(code);
  }
  return windows::system_error_text(code);
}

std::string secure_failure_text(DWORD flags) {
  struct Reason {
    DWORD flag;
    const char* text;
  };
  // The order here is the order of the reasons in the text, whatever the bits' values.
  static constexpr Reason kReasons[] = {
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, "the certificate's authority is not trusted"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, "the certificate names another host"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID,
       "the certificate has expired or is not valid yet"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, "the certificate was revoked"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED,
       "the certificate's revocation could not be checked"},
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, "the certificate is not valid"},
      {WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR, "the secure channel failed"},
  };
  std::string text;
  for (const Reason& reason : kReasons) {
    if ((flags & reason.flag) == 0) continue;
    // An empty text means this is the first reason found. INVALID_CA with CERT_DATE_INVALID gives
    // ": the certificate's authority is not trusted, the certificate has expired or is not valid
    // yet".
    text += text.empty() ? ": " : ", ";
    text += reason.text;
  }
  return text;
}

}  // namespace orvane::runtime::winhttp
