/*
 * Fills in the Linux parts of a Platform. The HTTP engine is given as a factory that takes the UI
 * dispatcher when it is called, so none is made here. The null members are placeholders: main sets
 * the command registration, set-up step and hidden flag before run_host.
 */
#include "app/linux_platform.h"

#include <iostream>
#include <string>

#include "app/stack_thread.h"
#include "assets/brotli_decompress.h"
#include "runtime/curl/curl_engine.h"

namespace orvane::app {

Platform linux_platform(runtime::Runtime& runtime) {
  return Platform{
      .runtime = runtime,
      .run_on_stack = run_on_stack_thread,
      .http_engine =
          [](runtime::UiDispatcher dispatch) {
            return runtime::CurlEngine::factory(std::move(dispatch),
                                                "Orvane/" + std::string(product().version));
          },
      .assets = assets::packaged_assets(),
      .decompress = assets::decompress_brotli,
      .errors = std::cerr,
      .register_state = nullptr,
      .register_commands = nullptr,
      .setup = nullptr,
      .start_hidden = false,
  };
}

}  // namespace orvane::app
