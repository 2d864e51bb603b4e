// libcurl, opened when the fetch bridge first sends something rather than linked into the
// program. Linked, it brings its TLS, SSH, LDAP and SASL libraries with it, and the dynamic
// loader binds all of them before the window can appear: a share of every start (15 to 30 ms here),
// for a bridge the first screen does not use.
#pragma once

#include <curl/curl.h>

#include "common/result.h"

namespace orvane::runtime {

// The functions of libcurl the engine calls, with libcurl's own signatures.
struct CurlLibrary {
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_pause) easy_pause;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
};

// Opens and initialises libcurl on the first call, from any thread; every later call answers
// the same table, or the same error. The library stays loaded until the program ends.
const Result<const CurlLibrary*>& curl_library();

// Opens the library `soname` and binds libcurl's functions from it, never to close it again;
// curl_library() opens "libcurl.so.4" this way, once.
Result<CurlLibrary> open_curl_library(const char* soname);

}  // namespace orvane::runtime
