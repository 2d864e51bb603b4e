/*
 * Implements the COM objects through which WebView2 reads its start-up options and the custom
 * schemes it should know. make_environment_options turns plain registrations into scheme objects
 * and stores them in an options object, whose getters WebView2 then calls. Text and arrays cross
 * this border as CoTaskMem allocations that the caller frees, while scheme objects are handed over
 * with a reference of their own.
 */
#include "runtime/windows/webview2_options.h"

#include <cstring>

#include "runtime/windows/com_object.h"

namespace orvane::runtime::windows {
namespace {

// Text handed out through a WebView2 getter belongs to the caller, who frees it with
// CoTaskMemFree.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  // The terminator is counted and copied too: "orvane" has 6 characters, so 7 are copied, 14 bytes
  // at two bytes each.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*out == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

// The caller keeps its text and this object keeps a copy. Null is stored as the empty string,
// because building a std::wstring from a null pointer is undefined.
HRESULT read_in(LPCWSTR value, std::wstring& into) {
  into = value != nullptr ? value : L"";
  return S_OK;
}

// One scheme registration as a COM object. It holds its own copy of the settings, so the struct it
// was made from may go away.
class CustomScheme final : public ComObject<ICoreWebView2CustomSchemeRegistration> {
 public:
  explicit CustomScheme(SchemeRegistration registration) : registration_(std::move(registration)) {}

  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override {
    return copy_out(registration_.scheme, name);
  }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* secure) override {
    if (secure == nullptr) return E_POINTER;
    *secure = registration_.treat_as_secure ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL secure) override {
    // Any nonzero BOOL counts as true, so the test is against FALSE and not for equality with
    // TRUE.
    registration_.treat_as_secure = secure != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    if (count == nullptr || origins == nullptr) return E_POINTER;
    // The array gets one slot more than there are origins, so an empty list still asks for a
    // nonzero size and a null result can only mean that memory ran out. The count rises after each
    // copied string and so covers filled slots only.
    const auto& allowed = registration_.allowed_origins;
    *count = 0;
    *origins = static_cast<LPWSTR*>(CoTaskMemAlloc(sizeof(LPWSTR) * (allowed.size() + 1)));
    if (*origins == nullptr) return E_OUTOFMEMORY;
    for (const std::wstring& origin : allowed) {
      if (HRESULT copied = copy_out(origin, &(*origins)[*count]); FAILED(copied)) return copied;
      ++*count;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) override {
    if (count > 0 && origins == nullptr) return E_POINTER;
    // Replaces the whole list and copies each string. A count of zero with a null array is
    // accepted and empties the list.
    registration_.allowed_origins.assign(origins, origins + count);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* has) override {
    if (has == nullptr) return E_POINTER;
    *has = registration_.has_authority ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL has) override {
    registration_.has_authority = has != FALSE;
    return S_OK;
  }

 private:
  SchemeRegistration registration_;
};

// Carries two interfaces on one object: the base options, and ICoreWebView2EnvironmentOptions4,
// which is where the scheme registrations are asked for.
class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions4> {
 public:
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    return read_in(value, arguments_);
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return copy_out(language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    return read_in(value, language_);
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return read_in(value, version_);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (allow == nullptr) return E_POINTER;
    *allow = single_sign_on_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    if (count == nullptr || registrations == nullptr) return E_POINTER;
    *count = 0;
    *registrations = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        CoTaskMemAlloc(sizeof(void*) * (schemes_.size() + 1)));
    if (*registrations == nullptr) return E_OUTOFMEMORY;
    for (const auto& scheme : schemes_) {
      // The caller releases each pointer it receives. Without this extra reference, that release
      // would take away the one schemes_ relies on, and the scheme could be destroyed while still
      // listed.
      scheme->AddRef();
      (*registrations)[(*count)++] = scheme.get();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
      UINT32 count, ICoreWebView2CustomSchemeRegistration** registrations) override {
    if (count > 0 && registrations == nullptr) return E_POINTER;
    // The new list replaces the old one; nothing is merged.
    schemes_.clear();
    for (UINT32 i = 0; i < count; ++i) schemes_.emplace_back(registrations[i]);
    return S_OK;
  }

 private:
  std::wstring arguments_;
  std::wstring language_;
  // As the SDK's own options object: the runtime must be at least as new as the SDK built with.
  std::wstring version_ = ORVANE_WEBVIEW2_SDK_VERSION;
  BOOL single_sign_on_ = FALSE;
  std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes_;
};

}  // namespace

ComPtr<ICoreWebView2CustomSchemeRegistration> make_scheme_registration(
    const SchemeRegistration& registration) {
  return make_com<CustomScheme>(registration).as<ICoreWebView2CustomSchemeRegistration>();
}

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(
    const std::vector<SchemeRegistration>& schemes) {
  auto options = make_com<EnvironmentOptions>();
  // The setter takes an array of plain pointers, so made owns the objects while raw lists them.
  // The pointers refer to the COM objects and not to elements of made, so they stay valid when the
  // vector grows, but made must live until the setter has returned.
  std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> made;
  std::vector<ICoreWebView2CustomSchemeRegistration*> raw;
  for (const SchemeRegistration& scheme : schemes) {
    made.push_back(make_scheme_registration(scheme));
    raw.push_back(made.back().get());
  }
  options->SetCustomSchemeRegistrations(static_cast<UINT32>(raw.size()), raw.data());
  return options.as<ICoreWebView2EnvironmentOptions>();
}

}  // namespace orvane::runtime::windows
