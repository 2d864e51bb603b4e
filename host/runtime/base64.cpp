#include "runtime/base64.h"

#include <span>
#include <string_view>

namespace orvane::runtime {

std::string base64(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < size; i += 3) {
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16U) | (std::uint32_t{bytes[i + 1]} << 8U) | bytes[i + 2];
    out += kDigits[(group >> 18U) & 63U];
    out += kDigits[(group >> 12U) & 63U];
    out += kDigits[(group >> 6U) & 63U];
    out += kDigits[group & 63U];
  }
  if (const std::size_t rest = size - i; rest > 0) {
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16U) | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8U : 0U);
    out += kDigits[(group >> 18U) & 63U];
    out += kDigits[(group >> 12U) & 63U];
    out += rest == 2 ? kDigits[(group >> 6U) & 63U] : '=';
    out += '=';
  }
  return out;
}

}  // namespace orvane::runtime
