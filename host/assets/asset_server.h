// Answers requests at the host's local origin from the packaged asset table: the file itself,
// the page for a client route, or the not-found page. HTML carries the content security policy
// together with the hashes of the scripts the host injects into its pages.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.h"
#include "common/result.h"
#include "runtime/ipc.h"

namespace orvane::assets {

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  runtime::Bytes body;
};

using Decompressor = std::function<Result<runtime::Bytes>(const AssetFile& file)>;

// The policy with a script-src that admits the host's own injected scripts by hash (sources
// such as "'sha256-...'"); script-src falls back to default-src otherwise, so 'self' stays.
std::string policy_with_script_hashes(std::string_view policy,
                                      const std::vector<std::string>& script_hashes);

class AssetServer {
 public:
  AssetServer(const AssetTable& table, std::string policy, Decompressor decompress);

  // `path` is the request's path, still percent-encoded, without query or fragment.
  [[nodiscard]] Result<AssetResponse> respond(std::string_view path,
                                              const std::vector<std::string>& script_hashes) const;

 private:
  // The file that answers a path and the status to answer with.
  [[nodiscard]] std::pair<const AssetFile*, int> route(std::string_view path) const;

  const AssetTable& table_;
  std::string policy_;
  Decompressor decompress_;
};

}  // namespace orvane::assets
