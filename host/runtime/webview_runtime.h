// What every webview backend shares, whatever its engine: command registration and the IPC
// router, the run's bridge token and page scripts, page ids and their observers, the close
// rule, and the event bridge's fan-out to pages. A backend supplies windows, a tray, its event
// loop and the two things only it can do with a page: say which page a window shows now, and
// run a script in a page.
//
// Thread rule: as for Runtime, everything here runs on the UI thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/events.h"
#include "runtime/ipc.h"
#include "runtime/runtime.h"

namespace orvane::runtime {

// The text a page's bridge decodes for one answer: {"ok": value}, {"err": text} or
// {"bytes": base64}.
std::string reply_envelope(const CommandResult& result);

// 128 bits from the system's random source, as hex.
std::string random_token();

class WebviewRuntime : public Runtime {
 public:
  WebviewRuntime();

  void register_command(std::string name, CommandHandler handler,
                        std::vector<std::string> windows = {}) override;
  void set_close_rule(CloseRule rule) override;
  void add_page_observer(PageObserver observer) override;
  Result<void> emit(std::string_view event, const Json& payload) override;
  Result<void> emit_to(std::string_view window_label, std::string_view event,
                       const Json& payload) override;

  // The names of the commands pages may call, for tests that try each of them.
  [[nodiscard]] std::vector<std::string> command_names() const { return commands_.names(); }
  // The run's bridge token, for window tests that play a foreign page forging the bridge.
  [[nodiscard]] const std::string& bridge_token() const { return token_; }

 protected:
  // Once per run, before the first page loads: a fresh token, the router over the run's
  // permissions, and the bridge script filled in for them.
  void begin_run(const PermissionSet& permissions);
  [[nodiscard]] const std::vector<std::string>& permitted_origins() const { return origins_; }
  [[nodiscard]] const std::string& page_bridge_script() const { return bridge_script_; }
  // A backend's relay source, filled in with this run's token and origins.
  [[nodiscard]] std::string page_relay_script(std::string_view source) const;

  // The cheap check of a call that is still the engine's string: its length and its first
  // head_length() characters.
  [[nodiscard]] Result<void> screen(std::string_view head, std::size_t length) const;
  [[nodiscard]] std::size_t head_length() const;
  // Hands a page's call to its command; `answer` gets the reply envelope exactly once, maybe
  // later (on the UI thread).
  void dispatch(const Sender& sender, std::string_view text,
                std::function<void(const std::string&)> answer) const;

  // Pages: a window's first page, the page that replaces it after a navigation, reload or a
  // crash of the page's process, and a page gone with its window. Observers hear of every page
  // that ends.
  PageId new_page() { return next_page_++; }
  PageId replace_page(PageId old_page);
  void page_gone(PageId page);
  // Ends the observers' interest at teardown: whoever registered them may be gone already.
  void forget_page_observers() { page_observers_.clear(); }

  // Asks the close rule; true when the window stays (the close is cancelled).
  bool keeps_window(Window& window);

  // The page window `window_label` shows now, if that window exists.
  [[nodiscard]] virtual std::optional<PageId> page_of(std::string_view window_label) const = 0;
  // Runs a script in a page, if it still exists; what it answers is not needed.
  virtual void run_in_page(PageId page, const std::string& script) = 0;

 private:
  void deliver(PageId page, const std::vector<EventHub::HandlerId>& handlers,
               const std::string& payload);

  CommandRegistry commands_;
  std::unique_ptr<IpcRouter> router_;
  EventHub events_;
  CloseRule close_rule_;
  std::vector<PageObserver> page_observers_;
  std::string token_;
  std::vector<std::string> origins_;
  std::string bridge_script_;
  PageId next_page_ = 1;
};

}  // namespace orvane::runtime
