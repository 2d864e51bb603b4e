/*
 * Connects desktop events to the web page through runtime commands and events. A phone link goes
 * two ways: it is kept in pending_ until the page takes it by command, and a link from a later
 * start is also emitted as an event for a page that is already listening. The unread count travels
 * the other way, from the page through a command to the display callback. The command handlers
 * capture `this`, so the object has to outlive their use by the runtime.
 */
#include "app/desktop_integration.h"

#include "app/configuration.h"

namespace orvane::app {

using runtime::CommandResult;
using runtime::CommandValue;
using runtime::Invocation;
using runtime::Json;

std::string unread_title(std::string_view name, std::uint64_t count) {
  if (count == 0) return std::string(name);
  return "(" + std::to_string(count) + ") " + std::string(name);
}

std::string unread_tooltip(std::string_view name, std::uint64_t count) {
  if (count == 0) return std::string(name);
  return std::string(name) + ": " + std::to_string(count) + " unread";
}

DesktopIntegration::DesktopIntegration(runtime::Runtime& runtime, AutostartSetting autostart,
                                       UnreadDisplay unread)
    : runtime_(runtime), autostart_(std::move(autostart)), unread_display_(std::move(unread)) {}

void DesktopIntegration::register_commands() {
  const std::vector<std::string> main_only{kMainWindowLabel};
  runtime_.register_command(kPendingLinkCommand,
                            runtime::immediate([this](const Invocation&) -> CommandResult {
                              // Null tells the page that nothing waits. Taking a link clears it,
                              // so a second call, for instance after a reload, does not open the
                              // same link again.
                              if (!pending_) return CommandValue{Json(nullptr)};
                              Json link = phone_link_json(*pending_);
                              pending_.reset();
                              return CommandValue{std::move(link)};
                            }),
                            main_only);
  runtime_.register_command(kAutostartGetCommand,
                            runtime::immediate([this](const Invocation&) -> CommandResult {
                              // An empty function means the platform offers no such setting. It is
                              // tested first because calling an empty std::function throws.
                              if (!autostart_.read)
                                return fail("start at login is not available here");
                              auto enabled = autostart_.read();
                              if (!enabled) return enabled.error();
                              return CommandValue{Json{{"enabled", *enabled}}};
                            }),
                            main_only);
  runtime_.register_command(kAutostartSetCommand,
                            runtime::immediate([this](const Invocation& call) -> CommandResult {
                              // The argument is read before availability is tested, so a malformed
                              // call reports its argument error even where the setting does not
                              // exist.
                              auto enabled = call.args.boolean("enabled");
                              if (!enabled) return enabled.error();
                              if (!autostart_.write)
                                return fail("start at login is not available here");
                              if (auto written = autostart_.write(*enabled); !written)
                                return written.error();
                              return CommandValue{Json(nullptr)};
                            }),
                            main_only);
  runtime_.register_command(kUnreadCountCommand,
                            runtime::immediate([this](const Invocation& call) -> CommandResult {
                              auto count = call.args.id("count");
                              if (!count) return count.error();
                              // The display is called on changes only. unread_ starts at 0, so a
                              // first report of 0 calls nothing, while 3, 3, 0 calls it twice,
                              // with 3 and then 0.
                              if (*count != unread_) {
                                unread_ = *count;
                                if (unread_display_) unread_display_(unread_);
                              }
                              return CommandValue{Json(nullptr)};
                            }),
                            main_only);
}

void DesktopIntegration::open(const LaunchRequest& request) {
  // Stored before anything can fail below, so the link survives a window that does not show or an
  // event that nobody hears. A newer link replaces one not yet taken; a request without a link
  // leaves the waiting one in place.
  if (request.link) pending_ = request.link;
  // A link outweighs --hidden: with both, the window still comes forward, because the page has
  // something to show.
  if (request.hidden && !request.link) return;
  if (runtime::Window* main = runtime_.find_window(kMainWindowLabel)) {
    // A window that cannot be shown stays as it was; the link still waits for the page.
    (void)main->show();
    (void)main->set_focus();
  }
  // The event does not clear pending_; that happens only when the page calls the take command.
  if (request.link) (void)runtime_.emit(kOpenLinkEvent, phone_link_json(*request.link));
}

void DesktopIntegration::session_resumed() {
  (void)runtime_.emit(kResumeEvent, Json(nullptr));
}

}  // namespace orvane::app
