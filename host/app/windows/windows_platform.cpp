/*
 * Fills in the start-up description for Windows, leaving the caller to choose the HTTP engine and
 * add its own hooks.
 */
#include "app/windows/windows_platform.h"

#include <iostream>

#include "app/stack_thread.h"

namespace orvane::app {

Result<runtime::Bytes> read_stored_asset(const assets::AssetFile& file) {
  // A brotli table linked here by mistake would otherwise be served as garbage.
  if (file.compressed_size != file.size)
    return fail("the packaged file " + std::string(file.path) + " is not stored as it is");
  return runtime::Bytes(file.compressed, file.compressed + file.size);
}

Platform windows_platform(runtime::Runtime& runtime, WindowsPlatformParts parts) {
  // The hooks start out null and the caller assigns those it needs before start-up; prepare_host
  // skips a null register_state or register_commands.
  return Platform{
      .runtime = runtime,
      .run_on_stack = run_on_stack_thread,
      .http_engine = std::move(parts.http_engine),
      .assets = assets::packaged_assets(),
      .decompress = read_stored_asset,
      .errors = std::cerr,
      .register_state = nullptr,
      .register_commands = nullptr,
      .setup = nullptr,
      .start_hidden = false,
  };
}

}  // namespace orvane::app
