// The environment options object WebView2 reads when its environment is created, written by
// hand (the SDK's own WebView2EnvironmentOptions.h needs WRL). What it carries: the local scheme
// registration, so that orvane://localhost is a secure origin with a host, reachable from the
// permitted origins.
#pragma once

#include <string>
#include <vector>

#include "runtime/windows/com_ptr.h"
#include "runtime/windows/webview2_sdk.h"

namespace orvane::runtime::windows {

struct SchemeRegistration {
  std::wstring scheme;                        // "orvane"
  bool treat_as_secure = true;                // a secure context, as on Linux
  bool has_authority = true;                  // orvane://localhost has a host
  std::vector<std::wstring> allowed_origins;  // origins whose pages may load it
};

ComPtr<ICoreWebView2CustomSchemeRegistration> make_scheme_registration(
    const SchemeRegistration& registration);

// Options with the given scheme registrations; everything else is WebView2's default.
ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(
    const std::vector<SchemeRegistration>& schemes);

}  // namespace orvane::runtime::windows
