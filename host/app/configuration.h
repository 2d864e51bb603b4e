// The host configuration, fixed when the host is built: the three build settings and everything
// derived from them (the main window, the content security policy, the permission set and the
// HTTP fetch scope).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/product.h"
#include "common/result.h"
#include "runtime/permissions.h"
#include "runtime/runtime.h"
#include "runtime/url.h"

namespace orvane::app {

// The label of the window that shows the web client.
inline constexpr const char* kMainWindowLabel = "main";

// The origin at which the host serves its packaged copy of the web client.
inline constexpr std::string_view kLocalOrigin = "orvane://localhost";

struct BuildSettings {
  std::string app_origin;    // where the main window's page comes from
  std::string api_origin;    // the only place the fetch bridge may reach
  std::string voice_domain;  // the voice provider's domain, for the policy's connect sources
};

struct HostConfiguration {
  const ProductData* product = nullptr;
  std::string app_origin;
  std::string api_origin;
  runtime::WindowSettings main_window;
  std::string content_security_policy;
  runtime::PermissionSet permissions;
  std::vector<runtime::UrlPattern> fetch_scope;
};

// The policy applied to the HTML that the host serves from its packaged assets: the static web
// host's policy (web/bootstrap/content-security-policy.json) but for the directives that file
// lists as not at the local origin.
std::string content_security_policy(std::string_view api_origin, std::string_view voice_domain);

// That policy with `{api}` and `{voice}` in place of the API origin and the voice domain,
// written at build time from the JSON file.
std::string_view content_security_policy_template();

Result<HostConfiguration> build_configuration(const BuildSettings& settings);

}  // namespace orvane::app
