// The application icon as a Win32 icon handle, from the RGBA pixels the host carries.
#pragma once

#include <windows.h>

#include <memory>

#include "common/result.h"
#include "runtime/runtime.h"

namespace orvane::runtime::windows {

struct IconRelease {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconRelease>;

// A 32-bit top-down DIB with alpha, the bytes reordered to BGRA.
Result<IconHandle> make_icon(const IconImage& image);

}  // namespace orvane::runtime::windows
