// The call snapshot as the main window's page publishes it: any JSON text, read as a snapshot;
// what is read must write and read back to the same snapshot.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "relay/snapshot.h"
#include "runtime/ipc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvane::runtime::Json;
  const Json value = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return 0;
  const auto snapshot = orvane::relay::read_snapshot(value);
  if (!snapshot) return 0;
  const Json written = orvane::relay::write_snapshot(*snapshot);
  // Through text, as the snapshot travels to the call-control page.
  const Json reread = Json::parse(written.dump());
  const auto again = orvane::relay::read_snapshot(reread);
  if (!again || !(*again == *snapshot)) std::abort();
  return 0;
}
