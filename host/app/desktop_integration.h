// The desktop's ways into the program besides its windows: phone links and the requests of
// later starts, start at login, the unread count where the desktop shows the program, and the
// session waking from sleep. The commands here are the main window's only.
//
// Thread rule: UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/launch_request.h"
#include "common/result.h"
#include "runtime/runtime.h"

namespace orvane::app {

inline constexpr const char* kPendingLinkCommand = "pending_link_take";
inline constexpr const char* kAutostartGetCommand = "autostart_get";
inline constexpr const char* kAutostartSetCommand = "autostart_set";
inline constexpr const char* kUnreadCountCommand = "unread_count_set";
inline constexpr const char* kOpenLinkEvent = "open-link";
inline constexpr const char* kResumeEvent = "system-resume";

// Whether the program starts with the member's desktop session, as the platform keeps it.
struct AutostartSetting {
  std::function<Result<bool>()> read;
  std::function<Result<void>(bool enabled)> write;
};

// Shows the count of unread messages and voicemails where the desktop shows the program.
using UnreadDisplay = std::function<void(std::uint64_t count)>;

// "(3) Orvane" while anything is unread, the name alone otherwise.
std::string unread_title(std::string_view name, std::uint64_t count);
// "Orvane: 3 unread" while anything is unread, the name alone otherwise.
std::string unread_tooltip(std::string_view name, std::uint64_t count);

class DesktopIntegration {
 public:
  DesktopIntegration(runtime::Runtime& runtime, AutostartSetting autostart, UnreadDisplay unread);

  void register_commands();
  // A later start's request, handed over to this program: the main window comes forward
  // (unless that start only asked to stay in the tray), and a link waits for the page.
  void open(const LaunchRequest& request);
  // The first start's link: it waits for the page, which takes it once it is up.
  void keep_link(const PhoneLink& link) { pending_ = link; }
  // The desktop session woke from sleep: pages re-register what the sleep broke.
  void session_resumed();

  [[nodiscard]] std::uint64_t unread() const { return unread_; }

 private:
  runtime::Runtime& runtime_;
  AutostartSetting autostart_;
  UnreadDisplay unread_display_;
  std::optional<PhoneLink> pending_;
  std::uint64_t unread_ = 0;
};

}  // namespace orvane::app
