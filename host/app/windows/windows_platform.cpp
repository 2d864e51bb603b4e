#include "app/windows/windows_platform.h"

#include <iostream>

#include "app/stack_thread.h"

namespace orvane::app {

Platform windows_platform(runtime::Runtime& runtime, WindowsPlatformParts parts) {
  return Platform{
      .runtime = runtime,
      .run_on_stack = run_on_stack_thread,
      .http_engine = std::move(parts.http_engine),
      .assets = parts.assets,
      .decompress = std::move(parts.decompress),
      .errors = std::cerr,
      .register_state = nullptr,
      .register_commands = nullptr,
      .setup = nullptr,
      .start_hidden = false,
  };
}

}  // namespace orvane::app
