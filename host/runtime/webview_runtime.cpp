/*
 * Carries calls from a page to its command and events from the application to pages. The
 * constructor registers the event commands, which share events_ with emit and emit_to; begin_run
 * then makes the token, origins, bridge script and router that the rest draws on. Until begin_run
 * has been called, screen and dispatch answer with an error.
 */
#include "runtime/webview_runtime.h"

#include <array>
#include <random>
#include <sstream>

#include "runtime/base64.h"
#include "runtime/page_scripts.h"

namespace orvane::runtime {
namespace {}  // namespace

// The third dump argument escapes non-ASCII characters; base64 text has none, so its branch goes
// without. Another alternative in the result would need its own branch, as std::get<Json> throws
// on it.
std::string reply_envelope(const CommandResult& result) {
  if (!result) return Json{{"err", result.error().message}}.dump(-1, ' ', true);
  if (const auto* bytes = std::get_if<Bytes>(&result.value()))
    return Json{{"bytes", base64(bytes->data(), bytes->size())}}.dump();
  return Json{{"ok", std::get<Json>(result.value())}}.dump(-1, ' ', true);
}

std::string random_token() {
  std::random_device device;
  std::ostringstream out;
  out << std::hex;
  // Each value is written without leading zeros, so the token can be shorter than 32 digits.
  for (int i = 0; i < 4; ++i) out << device();
  return out.str();
}

WebviewRuntime::WebviewRuntime() {
  register_event_commands(*this, events_);
}

void WebviewRuntime::register_command(std::string name, CommandHandler handler,
                                      std::vector<std::string> windows) {
  commands_.add(std::move(name), std::move(handler), std::move(windows));
}

void WebviewRuntime::set_close_rule(CloseRule rule) {
  close_rule_ = std::move(rule);
}

void WebviewRuntime::add_page_observer(PageObserver observer) {
  page_observers_.push_back(std::move(observer));
}

void WebviewRuntime::begin_run(const PermissionSet& permissions) {
  token_ = random_token();
  origins_.clear();
  for (const UrlPattern& origin : permissions.origins) origins_.push_back(origin.origin());
  bridge_script_ = bridge_script(origins_, kMaxIpcMessageBytes);
  router_ = std::make_unique<IpcRouter>(permissions, commands_, token_);
}

std::string WebviewRuntime::page_relay_script(std::string_view source) const {
  return relay_script(source, token_, origins_, kMaxIpcMessageBytes);
}

Result<void> WebviewRuntime::screen(std::string_view head, std::size_t length) const {
  if (!router_) return fail("the application has not started");
  return router_->screen(head, length);
}

std::size_t WebviewRuntime::head_length() const {
  return router_ ? router_->head_length() : 0;
}

void WebviewRuntime::dispatch(const Sender& sender, std::string_view text,
                              std::function<void(const std::string&)> answer) const {
  // Wrapped before the router check so that the not-started error goes out in the same envelope as
  // a command's result.
  Reply reply([answer = std::move(answer)](const CommandResult& result) {
    answer(reply_envelope(result));
  });
  if (!router_) return reply(fail("the application has not started"));
  router_->dispatch(sender, text, std::move(reply));
}

// Observers hear of the old page before its successor has an id; ids count up and are not reused.
PageId WebviewRuntime::replace_page(PageId old_page) {
  page_gone(old_page);
  return new_page();
}

// An observer must not add or clear observers while it is called, as that would invalidate the
// loop's iterators.
void WebviewRuntime::page_gone(PageId page) {
  for (const PageObserver& observer : page_observers_) observer(page);
}

// With no rule set this is false and the window closes.
bool WebviewRuntime::keeps_window(Window& window) {
  return close_rule_ && close_rule_(*this, window);
}

void WebviewRuntime::deliver(PageId page, const std::vector<EventHub::HandlerId>& handlers,
                             const std::string& payload) {
  // The origin is checked again inside the page at the moment the script runs, in case the page
  // changed between the listener's registration and this delivery.
  run_in_page(page, delivery_script(origins_, Json(handlers).dump(), payload));
}

Result<void> WebviewRuntime::emit(std::string_view event, const Json& payload) {
  if (!is_valid_event_name(event)) return fail("invalid event name");
  const std::string text = payload.dump(-1, ' ', true);
  for (const auto& [page, handlers] : events_.listeners(event)) deliver(page, handlers, text);
  return success();
}

Result<void> WebviewRuntime::emit_to(std::string_view window_label, std::string_view event,
                                     const Json& payload) {
  if (!is_valid_event_name(event)) return fail("invalid event name");
  const std::optional<PageId> target = page_of(window_label);
  // A window that does not exist is no error, while a bad event name is reported even then.
  if (!target) return success();
  const std::string text = payload.dump(-1, ' ', true);
  for (const auto& [page, handlers] : events_.listeners(event)) {
    if (page == *target) deliver(page, handlers, text);
  }
  return success();
}

}  // namespace orvane::runtime
