// The event bridge: pages listen to event names, and the host (or a page) emits to every page
// that listens. The hub only keeps who listens; delivering into a page is the backend's part.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "runtime/ipc.h"

namespace orvane::runtime {

class Runtime;

// Event names are short words: letters, digits and "-", "/", ":", "_".
bool is_valid_event_name(std::string_view name);

class EventHub {
 public:
  using HandlerId = std::uint64_t;

  Result<void> listen(PageId page, const std::string& event, HandlerId handler);
  void unlisten(PageId page, const std::string& event, HandlerId handler);
  void forget_page(PageId page);

  // The pages that listen to `event`, each with its handler ids, in page order.
  [[nodiscard]] std::vector<std::pair<PageId, std::vector<HandlerId>>> listeners(
      std::string_view event) const;

 private:
  std::map<PageId, std::map<std::string, std::set<HandlerId>, std::less<>>> pages_;
};

// event_listen, event_unlisten, event_emit and event_emit_to.
void register_event_commands(Runtime& runtime, EventHub& hub);

}  // namespace orvane::runtime
