/*
 * Turns RGBA pixels into a Windows icon by way of a colour bitmap and a mask, which
 * CreateIconIndirect copies, so both are freed on return.
 */
#include "runtime/windows/icon.h"

#include <cstring>

#include "runtime/windows/system_error.h"

namespace orvane::runtime::windows {
namespace {

struct BitmapRelease {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapRelease>;

}  // namespace

// image.rgba must hold width * height * 4 bytes with no gap between rows.
Result<IconHandle> make_icon(const IconImage& image) {
  if (image.rgba == nullptr || image.width <= 0 || image.height <= 0)
    return fail("the icon has no pixels");
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = image.width;
  header.bV5Height = -image.height;  // top-down, as the pixels are stored
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  // The masks apply to a little-endian 32-bit value, so blue is the first byte in memory and alpha
  // the last.
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  BitmapHandle color(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!color || bits == nullptr)
    return fail("cannot create the icon's bitmap: " + system_error_text(GetLastError()));
  auto* out = static_cast<std::uint8_t*>(bits);
  // The factors are widened first so that the product is not limited to their own type.
  const std::size_t pixels =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  // The input bytes 10 20 30 FF are stored as 30 20 10 FF. A 32-bit row needs no padding, so one
  // index runs through the whole bitmap.
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* in = image.rgba + i * 4;
    out[i * 4 + 0] = in[2];
    out[i * 4 + 1] = in[1];
    out[i * 4 + 2] = in[0];
    out[i * 4 + 3] = in[3];
  }
  // The mask is ignored for a 32-bit colour bitmap with alpha, but must exist.
  BitmapHandle mask(CreateBitmap(image.width, image.height, 1, 1, nullptr));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color.get();
  info.hbmMask = mask.get();
  IconHandle icon(CreateIconIndirect(&info));
  if (!icon) return fail("cannot create the icon: " + system_error_text(GetLastError()));
  return icon;
}

}  // namespace orvane::runtime::windows
