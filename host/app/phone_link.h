// Phone links handed to the program by the desktop (`orvane tel:...`, `orvane sms:...`): read
// once, strictly, so that only a plausible number (and a message body) ever reaches the page.
// A link never dials or sends by itself; it only fills in the Call screen or a new message.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "runtime/ipc.h"

namespace orvane::app {

struct PhoneLink {
  enum class Kind { tel, sms };
  Kind kind = Kind::tel;
  std::string number;  // E.164: "+" and up to 15 digits
  std::string body;    // sms only; UTF-8, may be empty

  friend bool operator==(const PhoneLink&, const PhoneLink&) = default;
};

// The longest message body a link may carry, in bytes once decoded.
inline constexpr std::size_t kMaxLinkBodyBytes = 4096;

// Reads an RFC 3966 `tel:` or RFC 5724 `sms:` URI. A global number ("+" and digits, with the
// visual separators - . ( ) and spaces) is taken as it is; a number without "+" is read as a
// North American one (10 digits, or 11 starting with 1). Parameters after ";" are ignored; of
// several sms recipients the first is taken. Refusals say what was wrong.
Result<PhoneLink> read_phone_link(std::string_view uri);

// What the page receives: {"kind": "tel"|"sms", "number": ..., "body": ...} (body for sms only).
runtime::Json phone_link_json(const PhoneLink& link);

}  // namespace orvane::app
