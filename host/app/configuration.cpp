/*
 * Checks the three build settings and derives the configuration from the checked values, so a bad
 * setting ends in an error rather than a partly filled result. The readers in the unnamed
 * namespace turn raw text into an origin or a domain. build_configuration then puts those strings
 * into the window's address, the URL patterns and the policy template without checking them again.
 */
#include "app/configuration.h"

#include <algorithm>
#include <initializer_list>

namespace orvane::app {
namespace {

Result<std::string> read_origin(std::string_view what, std::string_view text,
                                std::initializer_list<std::string_view> schemes) {
  auto url = runtime::Url::parse(text);
  const auto refuse = [&](std::string_view why) {
    return Error{std::string(what) + " \"" + std::string(text) + "\" " + std::string(why)};
  };
  if (!url) return refuse("is not a valid URL: " + url.error().message);
  if (std::find(schemes.begin(), schemes.end(), url->scheme) == schemes.end()) {
    return refuse("has a scheme the host does not support");
  }
  if (url->userinfo || url->path != "/" || url->query || url->fragment) {
    return refuse("is not an origin (it has more than scheme, host and port)");
  }
  return url->origin();
}

Result<std::string> read_domain(std::string_view text) {
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
  // An empty text makes `plain` false, so front() and back() are not reached on it. The allowed
  // characters also keep out spaces and semicolons, which separate sources and directives in the
  // policy.
  if (!plain || text.front() == '.' || text.back() == '.') {
    return Error{"voice provider domain \"" + std::string(text) +
                 "\" is not a lower-case domain name"};
  }
  return std::string(text);
}

}  // namespace

std::string content_security_policy(std::string_view api_origin, std::string_view voice_domain) {
  std::string policy(content_security_policy_template());
  const auto fill = [&policy](std::string_view placeholder, std::string_view value) {
    // The search goes on behind the inserted value, so a value that contains the placeholder
    // itself is not expanded again and the loop ends.
    for (auto at = policy.find(placeholder); at != std::string::npos;
         at = policy.find(placeholder, at + value.size())) {
      policy.replace(at, placeholder.size(), value);
    }
  };
  fill("{api}", api_origin);
  fill("{voice}", voice_domain);
  return policy;
}

Result<HostConfiguration> build_configuration(const BuildSettings& settings) {
  auto app_origin = read_origin("app origin", settings.app_origin, {"http", "https", "orvane"});
  if (!app_origin) return app_origin.error();
  auto api_origin = read_origin("API origin", settings.api_origin, {"http", "https"});
  if (!api_origin) return api_origin.error();
  auto voice_domain = read_domain(settings.voice_domain);
  if (!voice_domain) return voice_domain.error();

  HostConfiguration config;
  config.product = &product();
  config.app_origin = *app_origin;
  config.api_origin = *api_origin;
  config.main_window = runtime::WindowSettings{
      .label = kMainWindowLabel,
      .url = *app_origin + "/",
      .title = std::string(product().name),
      .inner_size = {.width = 460, .height = 760},
      .min_inner_size = runtime::Size{.width = 360, .height = 560},
  };
  config.content_security_policy = content_security_policy(*api_origin, *voice_domain);

  auto local_pages = runtime::UrlPattern::parse(std::string(kLocalOrigin) + "/*");
  auto app_pages = runtime::UrlPattern::parse(*app_origin + "/*");
  auto api_scope = runtime::UrlPattern::parse(*api_origin + "/*");
  if (!local_pages || !app_pages || !api_scope)
    return fail("the host's URL patterns cannot be built");
  // Both places a page can come from are listed: the packaged copy and the configured app origin.
  // The API origin is not among them; it goes into the fetch scope alone.
  config.permissions = runtime::PermissionSet{
      .windows = {kMainWindowLabel, "call-control"},
      .origins = {*local_pages, *app_pages},
  };
  config.fetch_scope = {*api_scope};
  return config;
}

}  // namespace orvane::app
