// The fetch bridge's engine for a build that has no HTTP engine for Windows: every transfer ends
// at once with a message that says so. The program's only network path (the page's own loads)
// is WebView2's and is unaffected.
#pragma once

#include "runtime/http_engine.h"
#include "runtime/runtime.h"

namespace orvane::app {

runtime::HttpEngineFactory no_http_engine(runtime::UiDispatcher dispatch);

}  // namespace orvane::app
