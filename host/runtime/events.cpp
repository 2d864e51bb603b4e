/*
 * Keeps which page listens to which event name and offers this to pages as four commands.
 * Listening and unlistening change the EventHub, while emitting goes to the Runtime. Each command
 * checks its arguments in turn and returns the first fault before it changes or sends anything.
 * The lambdas hold hub and runtime by reference, so both must outlive the registered commands.
 */
#include "runtime/events.h"

#include <algorithm>

#include "runtime/runtime.h"

namespace orvane::runtime {
namespace {

// A page that registers listeners in a loop must not grow the host without bound.
constexpr std::size_t kMaxHandlersPerPage = 1024;
// The fault text in event_name spells this limit out; change both together.
constexpr std::size_t kMaxEventNameLength = 128;

Result<std::string> event_name(const Args& args, std::string_view name) {
  auto text = args.string(name);
  if (!text) return text.error();
  if (!is_valid_event_name(*text)) {
    return args.fault(name, "must be 1 to 128 letters, digits or the characters - / : _");
  }
  return text;
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  return !name.empty() && name.size() <= kMaxEventNameLength &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '/' || c == ':' || c == '_';
         });
}

// The cap counts handlers over all of the page's events. A page new to pages_ has a count of zero
// and so gets its first handler, which means a refusal leaves no empty entry behind.
Result<void> EventHub::listen(PageId page, const std::string& event, HandlerId handler) {
  auto& events = pages_[page];
  std::size_t count = 0;
  for (const auto& [name, handlers] : events) count += handlers.size();
  if (count >= kMaxHandlersPerPage) return fail("too many event listeners on this page");
  // The handlers form a set, so registering the same one twice for an event keeps a single entry.
  events[event].insert(handler);
  return success();
}

// Unknown pages, events and handlers are ignored. Emptied entries are removed from the inside out,
// so pages_ holds only pages that listen to something.
void EventHub::unlisten(PageId page, const std::string& event, HandlerId handler) {
  auto page_it = pages_.find(page);
  if (page_it == pages_.end()) return;
  auto event_it = page_it->second.find(event);
  if (event_it == page_it->second.end()) return;
  event_it->second.erase(handler);
  if (event_it->second.empty()) page_it->second.erase(event_it);
  if (page_it->second.empty()) pages_.erase(page_it);
}

void EventHub::forget_page(PageId page) {
  pages_.erase(page);
}

// Returns copies of the ids, so the caller can deliver while pages add or drop listeners. The
// inner map compares with std::less<>, which lets find take the string_view without building a
// string.
std::vector<std::pair<PageId, std::vector<EventHub::HandlerId>>> EventHub::listeners(
    std::string_view event) const {
  std::vector<std::pair<PageId, std::vector<HandlerId>>> out;
  for (const auto& [page, events] : pages_) {
    auto it = events.find(event);
    if (it != events.end())
      out.emplace_back(page, std::vector<HandlerId>(it->second.begin(), it->second.end()));
  }
  return out;
}

void register_event_commands(Runtime& runtime, EventHub& hub) {
  runtime.register_command(
      "event_listen", immediate([&hub](const Invocation& call) -> CommandResult {
        auto event = event_name(call.args, "event");
        if (!event) return event.error();
        auto handler = call.args.id("handler");
        if (!handler) return handler.error();
        // The page id comes from the sender, not from the arguments, so a page can add listeners
        // only for itself.
        if (auto added = hub.listen(call.sender.page, *event, *handler); !added)
          return added.error();
        return CommandValue{Json(*handler)};
      }));
  runtime.register_command("event_unlisten",
                           immediate([&hub](const Invocation& call) -> CommandResult {
                             auto event = event_name(call.args, "event");
                             if (!event) return event.error();
                             auto handler = call.args.id("handler");
                             if (!handler) return handler.error();
                             hub.unlisten(call.sender.page, *event, *handler);
                             return CommandValue{Json(nullptr)};
                           }));
  runtime.register_command("event_emit",
                           immediate([&runtime](const Invocation& call) -> CommandResult {
                             auto event = event_name(call.args, "event");
                             if (!event) return event.error();
                             auto payload = call.args.any("payload");
                             if (!payload) return payload.error();
                             if (auto sent = runtime.emit(*event, *payload); !sent)
                               return sent.error();
                             return CommandValue{Json(nullptr)};
                           }));
  runtime.register_command("event_emit_to",
                           immediate([&runtime](const Invocation& call) -> CommandResult {
                             auto target = call.args.string("target");
                             if (!target) return target.error();
                             auto event = event_name(call.args, "event");
                             if (!event) return event.error();
                             auto payload = call.args.any("payload");
                             if (!payload) return payload.error();
                             if (auto sent = runtime.emit_to(*target, *event, *payload); !sent)
                               return sent.error();
                             return CommandValue{Json(nullptr)};
                           }));
  // Drops everything a page registered once the runtime reports that page to its observers, so the
  // handler ids do not pile up.
  runtime.add_page_observer([&hub](PageId page) { hub.forget_page(page); });
}

}  // namespace orvane::runtime
