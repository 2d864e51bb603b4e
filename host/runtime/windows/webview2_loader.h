// Where the WebView2 environment comes from. The program loads WebView2Loader.dll (shipped
// beside it) and takes CreateCoreWebView2EnvironmentWithOptions from it; tests hand the backend
// a factory of their own instead.
#pragma once

#include <functional>
#include <memory>

#include "common/result.h"
#include "runtime/windows/webview2_sdk.h"

namespace orvane::runtime::windows {

// CreateCoreWebView2EnvironmentWithOptions's own signature.
using EnvironmentFactory = std::function<HRESULT(
    PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed)>;

// Loads WebView2Loader.dll from the program's own folder; the library stays loaded for as long
// as the factory (or a copy of it) exists.
Result<EnvironmentFactory> load_webview2_loader();

}  // namespace orvane::runtime::windows
