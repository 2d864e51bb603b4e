/*
 * Opens libcurl with dlopen and fills a CurlLibrary with its functions. open_curl_library refuses
 * a library that lacks a function or is too old before it initialises anything, and curl_library
 * runs it once and keeps the result for the whole program.
 */
#include "runtime/curl/curl_library.h"

#include <dlfcn.h>

#include <string>

namespace orvane::runtime {
namespace {

// The oldest libcurl with everything the engine sets (CURLOPT_PROTOCOLS_STR).
constexpr unsigned kOldestVersion = 0x075500;
// The same release as kOldestVersion, which packs major, minor and patch into one byte each: 0x07,
// 0x55 (85), 0x00. Change both together.
constexpr const char* kOldestVersionText = "7.85.0";

// Binds `name` into `slot`; the first name not found is kept in `missing`.
template <class Fn>
void bind(void* library, const char* name, Fn& slot, std::string& missing) {
  slot = reinterpret_cast<Fn>(dlsym(library, name));  // NOLINT: dlsym's result is untyped
  if (slot == nullptr && missing.empty()) missing = name;
}

}  // namespace

Result<CurlLibrary> open_curl_library(const char* soname) {
  // RTLD_NOW resolves the library's undefined functions here, so a broken dependency fails now
  // with a message instead of during a later call.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();  // NOLINT(concurrency-mt-unsafe): glibc keeps it per thread
    return fail("cannot load the HTTP library libcurl (" +
                std::string(why != nullptr ? why : "unknown reason") + ")");
  }
  decltype(&::curl_version_info) version_info = nullptr;
  decltype(&::curl_global_init) global_init = nullptr;
  CurlLibrary curl{};
  std::string missing;
  bind(library, "curl_version_info", version_info, missing);
  bind(library, "curl_global_init", global_init, missing);
  bind(library, "curl_multi_init", curl.multi_init, missing);
  bind(library, "curl_multi_cleanup", curl.multi_cleanup, missing);
  bind(library, "curl_multi_add_handle", curl.multi_add_handle, missing);
  bind(library, "curl_multi_remove_handle", curl.multi_remove_handle, missing);
  bind(library, "curl_multi_perform", curl.multi_perform, missing);
  bind(library, "curl_multi_poll", curl.multi_poll, missing);
  bind(library, "curl_multi_wakeup", curl.multi_wakeup, missing);
  bind(library, "curl_multi_info_read", curl.multi_info_read, missing);
  bind(library, "curl_easy_init", curl.easy_init, missing);
  bind(library, "curl_easy_cleanup", curl.easy_cleanup, missing);
  bind(library, "curl_easy_setopt", curl.easy_setopt, missing);
  bind(library, "curl_easy_getinfo", curl.easy_getinfo, missing);
  bind(library, "curl_easy_pause", curl.easy_pause, missing);
  bind(library, "curl_easy_strerror", curl.easy_strerror, missing);
  bind(library, "curl_slist_append", curl.slist_append, missing);
  bind(library, "curl_slist_free_all", curl.slist_free_all, missing);
  // Checked before the first call through version_info or global_init, as either may still be
  // null.
  if (!missing.empty())
    return fail("the HTTP library libcurl lacks " + missing + "; it needs version " +
                kOldestVersionText + " or later");
  const curl_version_info_data* version = version_info(CURLVERSION_NOW);
  // Finding the functions does not prove the release, since an option is just a number given to
  // easy_setopt. 7.84.0 reports 0x075400 and is refused.
  if (version == nullptr || version->version_num < kOldestVersion)
    return fail("the HTTP library libcurl is version " +
                std::string(version != nullptr ? version->version : "unknown") + "; it needs " +
                kOldestVersionText + " or later");
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    return fail("cannot start the HTTP library libcurl");
  return curl;
}

const Result<const CurlLibrary*>& curl_library() {
  // Static initialisation runs once even when several threads call at the same time. library
  // points into opened, so opened has to be declared first.
  static const Result<CurlLibrary> opened = open_curl_library("libcurl.so.4");
  static const Result<const CurlLibrary*> library =
      opened ? Result<const CurlLibrary*>(&opened.value())
             : Result<const CurlLibrary*>(opened.error());
  return library;
}

}  // namespace orvane::runtime
