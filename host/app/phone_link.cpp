/*
 * Turns a tel: or sms: URI into a PhoneLink, or into an error that says what was wrong.
 * read_phone_link first cuts the raw text at its separators and only then percent-decodes the
 * pieces, so an encoded separator stays data. The number is reduced to digits and brought to one
 * form, and a message body has to pass a size and a text check. phone_link_json turns the result
 * into the object sent to the page.
 */
#include "app/phone_link.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

namespace orvane::app {
namespace {

// Bounds the raw URI, before decoding. Escaping can triple a body, so the largest one allowed,
// 4096 bytes, may take 12288 here and still fits when launch_arguments writes it out.
constexpr std::size_t kMaxLinkBytes = 16384;

// `scheme` has to be given in lower case, since only the URI's side is lowered.
bool starts_with_scheme(std::string_view uri, std::string_view scheme) {
  if (uri.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "+" stays a plus sign and does not become a space, as it would in form encoding; read_number
// depends on that for international numbers.
Result<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits have to lie inside the text, so "%4" at the very end fails. The bound is tested
    // once, for the second digit; `low` is read only after `high` was valid, which implies it.
    const int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
    const int low = high >= 0 ? hex_value(text[i + 2]) : -1;
    if (high < 0 || low < 0) return fail("it has a broken percent escape");
    // "%2B" gives 2 and 11, and (2 << 4) | 11 is 43, the plus sign.
    out += static_cast<char>((high << 4) | low);
    i += 2;
  }
  return out;
}

// The length of the multi-byte UTF-8 sequence at the start of `bytes` (its first byte is not
// ASCII), or none when it is not well-formed: a stray continuation byte, cut short, an overlong
// form, a surrogate or beyond U+10FFFF.
std::optional<std::size_t> multibyte_length(std::string_view bytes) {
  // `bytes` must not be empty.
  const auto c = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if ((c & 0xe0U) == 0xc0U) {
    length = 2;
    code = c & 0x1fU;
  } else if ((c & 0xf0U) == 0xe0U) {
    length = 3;
    code = c & 0x0fU;
  } else if ((c & 0xf8U) == 0xf0U) {
    length = 4;
    code = c & 0x07U;
  } else {
    return std::nullopt;
  }
  if (length > bytes.size()) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[k]);
    if ((next & 0xc0U) != 0x80U) return std::nullopt;
    code = (code << 6U) | (next & 0x3fU);
  }
  // The smallest code that needs this length. The bytes C0 AF decode to 0x2F, below 0x80, so they
  // are an overlong slash and refused; C3 A9 gives 0xE9 and passes.
  const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return std::nullopt;
  return length;
}

// Well-formed UTF-8 without control characters other than tab and line breaks.
bool is_clean_text(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return false;
      ++i;
      continue;
    }
    const std::optional<std::size_t> length = multibyte_length(text.substr(i));
    if (!length) return false;
    i += *length;
  }
  return true;
}

// One number as a link writes it, to E.164.
Result<std::string> read_number(std::string_view written) {
  // Decoded first, so "%2B" at the start counts as a plus sign like a written one.
  auto decoded = percent_decode(written);
  if (!decoded) return decoded.error();
  std::string digits;
  bool global = false;
  for (std::size_t i = 0; i < decoded->size(); ++i) {
    const char c = (*decoded)[i];
    // A plus sign counts in first place only; anywhere else it falls through to the refusal below.
    if (c == '+' && i == 0) {
      global = true;
    } else if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c != '-' && c != '.' && c != '(' && c != ')' && c != ' ') {
      return fail("its number has characters a phone number cannot have");
    }
  }
  if (digits.empty()) return fail("it has no number");
  if (global) {
    if (digits.size() < 7 || digits.size() > 15 || digits.front() == '0')
      return fail("its number is not a valid international number");
    return "+" + digits;
  }
  // "1-415-555-0123" leaves 14155550123, eleven digits with a leading 1; without that 1 it is
  // 4155550123, and the result is "+14155550123".
  if (digits.size() == 11 && digits.front() == '1') digits.erase(0, 1);
  if (digits.size() != 10 || digits.front() == '0' || digits.front() == '1')
    return fail("its number is neither international nor a 10-digit North American number");
  return "+1" + digits;
}

}  // namespace

Result<PhoneLink> read_phone_link(std::string_view uri) {
  const auto refuse = [](const std::string& why) { return Error{"not a phone link: " + why}; };
  if (uri.size() > kMaxLinkBytes) return refuse("it is too long");
  PhoneLink link;
  std::string_view rest;
  if (starts_with_scheme(uri, "tel:")) {
    link.kind = PhoneLink::Kind::tel;
    rest = uri.substr(4);
  } else if (starts_with_scheme(uri, "sms:")) {
    link.kind = PhoneLink::Kind::sms;
    rest = uri.substr(4);
  } else {
    return refuse("it does not start with tel: or sms:");
  }

  std::string_view query;
  if (link.kind == PhoneLink::Kind::sms) {
    // The query is split off before the cuts at "," and ";" so that these characters in a message
    // do not end it. When a separator is missing, find gives npos and substr keeps the whole text.
    if (const auto at = rest.find('?'); at != std::string_view::npos) {
      query = rest.substr(at + 1);
      rest = rest.substr(0, at);
    }
    // Several recipients: the first one is the conversation to open.
    rest = rest.substr(0, rest.find(','));
  } else if (rest.find('?') != std::string_view::npos) {
    return refuse("a tel: link has no query");
  }
  rest = rest.substr(0, rest.find(';'));  // ;ext=, ;phone-context= and the like
  auto number = read_number(rest);
  if (!number) return refuse(number.error().message);
  link.number = std::move(number).value();

  while (!query.empty()) {
    const auto end = query.find('&');
    // Fields are split while still encoded: "body=a%26b" is one field and its message is "a&b".
    const std::string_view field = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    const auto equals = field.find('=');
    auto name = percent_decode(field.substr(0, equals));
    if (!name) return refuse(name.error().message);
    std::transform(name->begin(), name->end(), name->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Other fields are ignored, though a broken escape in a name refuses the whole link. If body
    // occurs twice, the last one wins.
    if (*name != "body") continue;
    auto body = percent_decode(equals == std::string_view::npos ? "" : field.substr(equals + 1));
    if (!body) return refuse(body.error().message);
    if (body->size() > kMaxLinkBodyBytes) return refuse("its message is too long");
    // Checked after decoding, because an escape such as "%00" looks harmless in the raw text.
    if (!is_clean_text(*body)) return refuse("its message is not plain text");
    link.body = std::move(body).value();
  }
  return link;
}

runtime::Json phone_link_json(const PhoneLink& link) {
  runtime::Json json{{"kind", link.kind == PhoneLink::Kind::tel ? "tel" : "sms"},
                     {"number", link.number}};
  // An sms object has the key even when the message is empty.
  if (link.kind == PhoneLink::Kind::sms) json["body"] = link.body;
  return json;
}

}  // namespace orvane::app
