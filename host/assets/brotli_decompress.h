// The decompressor for the packaged files, over libbrotli (kept out of the portable core).
#pragma once

#include "assets/asset_table.h"
#include "common/result.h"
#include "runtime/ipc.h"

namespace orvane::assets {

Result<runtime::Bytes> decompress_brotli(const AssetFile& file);

}  // namespace orvane::assets
