/*
 * Translates between command-line arguments and a LaunchRequest, in both directions. The first
 * copy's arguments are read once; a later start reads its own, writes them out again with
 * launch_arguments, and the running copy reads that list anew. What one function writes must
 * therefore stay readable to the other.
 */
#include "app/launch_request.h"

#include <string_view>

namespace orvane::app {

Result<LaunchRequest> read_launch_request(const std::vector<std::string>& arguments) {
  LaunchRequest request;
  for (const std::string& argument : arguments) {
    if (argument == "--hidden") {
      request.hidden = true;
      continue;
    }
    if (argument.starts_with("-")) return fail("unknown option " + argument);
    // Tested before parsing, so a second argument without a dash is refused whether or not it is a
    // valid link.
    if (request.link) return fail("only one phone link can be opened at a time");
    auto link = read_phone_link(argument);
    if (!link) return link.error();
    request.link = std::move(link).value();
  }
  return request;
}

std::vector<std::string> launch_arguments(const LaunchRequest& request) {
  std::vector<std::string> arguments;
  if (request.hidden) arguments.emplace_back("--hidden");
  if (request.link) {
    // The link again in its plainest form: the number is E.164 already; the body is
    // percent-encoded byte by byte, so that nothing in it is read as syntax.
    std::string uri =
        (request.link->kind == PhoneLink::Kind::tel ? "tel:" : "sms:") + request.link->number;
    // An empty body is left out, which reads back as the same empty body.
    if (request.link->kind == PhoneLink::Kind::sms && !request.link->body.empty()) {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      uri += "?body=";
      for (const char c : request.link->body) {
        // char may be signed, and a negative value would give a wrong index into kHex. With the
        // cast, byte 0xC3 becomes "%C3": 0xC3 >> 4 is 12, 0xC3 & 15 is 3.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~') {
          uri += c;
        } else {
          uri += '%';
          uri += kHex[byte >> 4U];
          uri += kHex[byte & 15U];
        }
      }
    }
    arguments.push_back(std::move(uri));
  }
  return arguments;
}

}  // namespace orvane::app
