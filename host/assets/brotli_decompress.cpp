/*
 * Decompresses a packaged file into a buffer of exactly its recorded size.
 */
#include "assets/brotli_decompress.h"

#include <brotli/decode.h>

#include <string>

namespace orvane::assets {

Result<runtime::Bytes> decompress_brotli(const AssetFile& file) {
  if (file.size == 0) return runtime::Bytes{};
  runtime::Bytes out(file.size);
  // Goes in as the buffer's capacity and comes out as the bytes written, so output shorter than
  // recorded is caught below.
  std::size_t decoded = out.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(file.compressed_size, file.compressed, &decoded, out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size) {
    return Error{"packaged file " + std::string(file.path) + " is damaged"};
  }
  return out;
}

}  // namespace orvane::assets
