/*
 * Holds the product's constant data and draws its 16 x 16 icon from a text grid while compiling.
 */
#include "app/product.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvane::app {
namespace {

constexpr int kIconSide = 16;
constexpr std::size_t kIconBytes = std::size_t{kIconSide} * kIconSide * 4;  // RGBA

// The flame of the app icon at 16 x 16: '.' is transparent, 'b' the dark tile, 'g' the flame
// and 'd' the tongue cut out of it.
constexpr std::array<std::string_view, kIconSide> kIconRows = {
    ".bbbbbbbbbbbbbb.", "bbbbbbbbbbbbbbbb", "bbbbbbbgbbbbbbbb", "bbbbbbbggbbbbbbb",
    "bbbbbbgggbbbbbbb", "bbbbbbggggbbbbbb", "bbbbbgggggbbgbbb", "bbbbgggggggbggbb",
    "bbbbggggdgggggbb", "bbbgggggddggggbb", "bbbggggdddggggbb", "bbbgggddddgggbbb",
    "bbbbggddddggbbbb", "bbbbbggddggbbbbb", "bbbbbbbbbbbbbbbb", ".bbbbbbbbbbbbbb.",
};

// Pixels go row by row from the top, four bytes each. The 'g' at x 7, y 2 starts at byte ((2 * 16)
// + 7) * 4 = 156 and sets bytes 156 to 159.
constexpr std::array<std::uint8_t, kIconBytes> make_icon() {
  std::array<std::uint8_t, kIconBytes> pixels{};
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      const char kind = kIconRows.at(y).at(x);
      std::array<std::uint8_t, 4> rgba{0, 0, 0, 0};
      if (kind == 'b' || kind == 'd') rgba = {0x0f, 0x15, 0x12, 0xff};
      if (kind == 'g') rgba = {0x37, 0xff, 0x8b, 0xff};
      for (int c = 0; c < 4; ++c) pixels.at(((y * kIconSide) + x) * 4 + c) = rgba.at(c);
    }
  }
  return pixels;
}

// Built as a constant, so a short row fails the compilation through at(). It has static storage,
// which keeps the raw pointer in the icon valid for the whole run.
constexpr auto kIconPixels = make_icon();

}  // namespace

const ProductData& product() {
  static const ProductData data{
      .name = "Orvane",
      .version = "0.1.4",
      .identifier = "example.orvane.desktop",
      .description = "Orvane desktop companion",
      .icon = {.width = kIconSide, .height = kIconSide, .rgba = kIconPixels.data()},
  };
  return data;
}

}  // namespace orvane::app
