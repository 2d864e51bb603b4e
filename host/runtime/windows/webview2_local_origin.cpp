// The packaged client at the local origin: WebView2's resource requests answered from the asset
// table under the content security policy.
// clang-format off
// windows.h first: bcrypt.h needs its base types.
#include <windows.h>
#include <bcrypt.h>
#include <shlwapi.h>
// clang-format on

#include <array>

#include "assets/asset_server.h"
#include "runtime/base64.h"
#include "runtime/url.h"
#include "runtime/windows/com_object.h"
#include "runtime/windows/webview2_runtime.h"
#include "runtime/windows/webview2_support.h"

namespace orvane::runtime::windows {
namespace {

// Gives the text that goes with the status in the response. A status without a case still gets a
// phrase: the 500 of a failed asset lookup becomes "Status 500".
std::string reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 404: return "Not Found";
    default: return "Status " + std::to_string(status);
  }
}

}  // namespace

// The source expression of a Content-Security-Policy hash for a script.
Result<std::string> script_hash(const std::string& source) {
  std::array<std::uint8_t, 32> digest{};
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0)
    return fail("cannot hash the bridge script: no SHA-256");
  // Closes the provider on every way out from here. It runs at the return, so the hash object made
  // from the provider has already been destroyed by then.
  const auto close = std::unique_ptr<void, void (*)(void*)>(
      algorithm, [](void* handle) { BCryptCloseAlgorithmProvider(handle, 0); });
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool hashed = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
  if (hashed) {
    // The cast only satisfies the API's parameter type; the bytes are read and not changed.
    // NTSTATUS values below zero are failures, hence the comparisons with zero.
    hashed = BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(source.data())),
                            static_cast<ULONG>(source.size()), 0) >= 0 &&
             BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) >= 0;
    BCryptDestroyHash(hash);
  }
  if (!hashed) return fail("cannot hash the bridge script");
  // The single quotes are part of the policy's syntax. The browser hashes the exact text of the
  // script, so even one added space or line break in it needs a new hash.
  return "'sha256-" + runtime::base64(digest.data(), digest.size()) + "'";
}

// ---------------------------------------------------------------------------------------------
// The local origin

void WebView2Runtime::on_resource(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.put())) || !request) return;
  const std::string uri = read_text(request.get(), &ICoreWebView2WebResourceRequest::get_Uri);
  auto url = Url::parse(uri);
  // A port or user information in the address makes it a different one, even when scheme and host
  // match, and it gets the 404 below.
  const bool ours =
      url && url->scheme == "orvane" && url->host == kLocalHost && !url->port && !url->userinfo;
  // These defaults are the whole answer for a foreign address or when no assets are set: 404,
  // plain text, empty body.
  int status = 404;
  std::string content_type = "text/plain; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  Bytes body;
  if (ours && settings_.assets != nullptr) {
    auto response = settings_.assets->respond(url->path, script_hashes_);
    if (response) {
      status = response->status;
      content_type = response->content_type;
      headers = response->headers;
      body = std::move(response->body);
    } else {
      // The content type stays plain text here, so the error message is shown as text and not read
      // as markup.
      status = 500;
      const std::string& message = response.error().message;
      body.assign(message.begin(), message.end());
    }
  }
  // Header lines are joined by CR LF with none after the last one, the form
  // CreateWebResourceResponse takes.
  std::string header_text = "Content-Type: " + content_type;
  for (const auto& [name, value] : headers) header_text += "\r\n" + name + ": " + value;

  ComPtr<IStream> stream =
      ComPtr<IStream>::adopt(SHCreateMemStream(body.data(), static_cast<UINT>(body.size())));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  const HRESULT made = environment_->CreateWebResourceResponse(
      stream.get(), status, widen(reason_phrase(status)).c_str(), widen(header_text).c_str(),
      response.put());
  if (SUCCEEDED(made) && response) args->put_Response(response.get());
}

}  // namespace orvane::runtime::windows
