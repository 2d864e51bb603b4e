// The response head's header lines as WinHTTP hands them over (WINHTTP_QUERY_RAW_HEADERS_CRLF).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/winhttp/raw_headers.h"
#include "windows/winhttp_support.h"

namespace orvane::runtime {
namespace {

using ::testing::ElementsAre;

TEST(WinHttpEngine, ReadsHeaderLinesInOrderWithTheirNamesAsReceived) {
  // The status line is dropped, order and repeated names are kept, and spaces around a value are
  // trimmed: "  b=2 " becomes "b=2". Only the first colon splits a line, or the time in Date would
  // be torn apart.
  EXPECT_THAT(parse_raw_headers("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                "x-empty:\r\nSet-Cookie: a=1\r\nSet-Cookie:  b=2 \r\n"
                                "Date: Thu, 17 Dec 2026 02:00:00 GMT\r\n\r\n"),
              ElementsAre(Header{"Content-Type", "text/plain"}, Header{"x-empty", ""},
                          Header{"Set-Cookie", "a=1"}, Header{"Set-Cookie", "b=2"},
                          Header{"Date", "Thu, 17 Dec 2026 02:00:00 GMT"}));
  // A head without header lines and an empty string both give an empty list, not an error.
  EXPECT_THAT(parse_raw_headers("HTTP/1.1 204 No Content\r\n\r\n"), ElementsAre());
  EXPECT_THAT(parse_raw_headers(""), ElementsAre());
}

}  // namespace
}  // namespace orvane::runtime
