// Phone links from the desktop's command line: any text reads as a link or a refusal, and a
// link read once reads back the same after being handed on to a running program.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/launch_request.h"
#include "app/phone_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane::app;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto link = read_phone_link(text);
  if (!link) return 0;
  if (link->number.size() < 2 || link->number.front() != '+' || link->number.size() > 16)
    std::abort();
  (void)phone_link_json(*link).dump();
  const LaunchRequest request{.hidden = false, .link = *link};
  auto again = read_launch_request(launch_arguments(request));
  if (!again || !(*again == request)) std::abort();
  return 0;
}
