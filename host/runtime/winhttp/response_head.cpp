#include "runtime/winhttp/response_head.h"

#include <string>

#include "runtime/windows/wide_text.h"
#include "runtime/winhttp/raw_headers.h"
#include "runtime/winhttp/transport_errors.h"

namespace orvane::runtime::winhttp {
namespace {

std::wstring query_text(HINTERNET request, DWORD what) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

}  // namespace

Result<HttpResponseHead> read_head(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return Error{"the response has no status: " + transport_error_text(GetLastError())};
  }
  HttpResponseHead head;
  head.status = static_cast<int>(status);
  head.status_text = windows::narrow(query_text(request, WINHTTP_QUERY_STATUS_TEXT));
  head.headers =
      parse_raw_headers(windows::narrow(query_text(request, WINHTTP_QUERY_RAW_HEADERS_CRLF)));
  return head;
}

}  // namespace orvane::runtime::winhttp
