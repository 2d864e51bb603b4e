#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::runtime {

/** Standard base64 (RFC 4648, with padding) of `size` bytes at `data`. */
std::string base64(const std::uint8_t* data, std::size_t size);

}  // namespace orvane::runtime
