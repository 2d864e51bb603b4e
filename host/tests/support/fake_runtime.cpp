/*
 * Stands in for a window system by keeping everything in plain containers. Each window operation
 * goes through record(), which logs it and decides whether it fails, and the window state changes
 * only when it succeeded. FakeRuntime keeps registered commands, observers, windows and emitted
 * events in public members for a test to read, and call() runs a command straight from the
 * registry. No event loop turns here: UI tasks queue under a mutex until the test runs them.
 */
#include "support/fake_runtime.h"

namespace orvane::testing {

FakeWindow::FakeWindow(runtime::WindowSettings settings) : settings_(std::move(settings)) {
  state_.title = settings_.title;
  state_.url = settings_.url;
  state_.inner_size = settings_.inner_size;
  state_.visible = settings_.visible;
  state_.always_on_top = settings_.always_on_top;
  state_.resizable = settings_.resizable;
}

// The operation is logged before the failure check, so a call refused through fail_with still
// shows up in operations although the state stays as it was.
Result<void> FakeWindow::record(std::string operation) {
  operations.push_back(std::move(operation));
  if (fail_with) return Error{*fail_with};
  return success();
}

Result<void> FakeWindow::show() {
  auto done = record("show");
  if (done) state_.visible = true;
  return done;
}

Result<void> FakeWindow::hide() {
  auto done = record("hide");
  if (done) state_.visible = false;
  return done;
}

Result<void> FakeWindow::set_focus() {
  auto done = record("focus");
  if (done) state_.focused = true;
  return done;
}

Result<void> FakeWindow::set_always_on_top(bool on_top) {
  auto done = record(on_top ? "on-top:1" : "on-top:0");
  if (done) state_.always_on_top = on_top;
  return done;
}

Result<void> FakeWindow::request_user_attention(runtime::AttentionLevel level) {
  auto done = record(level == runtime::AttentionLevel::informational ? "attention:informational"
                                                                     : "attention:critical");
  if (done) state_.attention_requested = true;
  return done;
}

Result<runtime::WindowState> FakeWindow::state() const {
  return state_;
}

void FakeRuntime::register_command(std::string name, runtime::CommandHandler handler,
                                   std::vector<std::string> windows) {
  // The name is copied here first because the next line moves it away.
  command_names.push_back(name);
  commands.add(std::move(name), std::move(handler), std::move(windows));
}

// The dispatcher holds a bare pointer to this runtime, so it must not be used after the runtime is
// gone. It only queues; nothing runs on the calling thread.
runtime::UiDispatcher FakeRuntime::ui_dispatcher() {
  return [this](runtime::UiTask task) {
    const std::lock_guard lock(ui_mutex_);
    ui_tasks_.push_back(std::move(task));
  };
}

// The lock is dropped before each task runs, so a task may queue another without deadlocking. Such
// a task runs in the same call: one task that queues one more gives 2.
std::size_t FakeRuntime::run_ui_tasks() {
  std::size_t ran = 0;
  while (true) {
    runtime::UiTask task;
    {
      const std::lock_guard lock(ui_mutex_);
      if (ui_tasks_.empty()) return ran;
      task = std::move(ui_tasks_.front());
      ui_tasks_.pop_front();
    }
    task();
    ++ran;
  }
}

Result<void> FakeRuntime::create_tray(const runtime::TraySettings& settings,
                                      runtime::TrayMenuHandler /*on_menu*/) {
  tray = settings;
  return success();
}

// Windows are made before the setup step so that setup can look them up. The first failure ends
// the run with its error, and run_result is answered only when both stages passed.
Result<int> FakeRuntime::run(const runtime::RunSettings& settings, runtime::SetupStep setup) {
  ran_with = settings;
  for (const runtime::WindowSettings& window : settings.windows) {
    if (auto created = create_window(window); !created) return created.error();
  }
  if (setup) {
    if (auto done = setup(*this); !done) return done.error();
  }
  return run_result;
}

runtime::Window* FakeRuntime::find_window(std::string_view label) {
  return window(label);
}

FakeWindow* FakeRuntime::window(std::string_view label) {
  auto it = windows.find(label);
  return it == windows.end() ? nullptr : it->second.get();
}

Result<runtime::Window*> FakeRuntime::create_window(const runtime::WindowSettings& settings) {
  if (windows.contains(settings.label))
    return fail("a window labelled " + settings.label + " already exists");
  auto window = std::make_unique<FakeWindow>(settings);
  // The pointer is taken before the move, since the map owns the window from the next line on.
  runtime::Window* created = window.get();
  windows.emplace(settings.label, std::move(window));
  return created;
}

Result<void> FakeRuntime::emit(std::string_view event, const Json& payload) {
  emitted.emplace_back(std::string(event), payload);
  return success();
}

Result<void> FakeRuntime::emit_to(std::string_view window_label, std::string_view event,
                                  const Json& payload) {
  // Shares the list with emit(), told apart by the prefix: event "ping" to window "main" is kept
  // as "main>ping".
  emitted.emplace_back(std::string(window_label) + ">" + std::string(event), payload);
  return success();
}

Answer FakeRuntime::call(std::string_view command, const Json& args, runtime::PageId page,
                         std::string label) {
  // Shared with the reply callback, so a command may answer after this call has returned; until
  // then the optional is empty.
  auto answer = std::make_shared<std::optional<runtime::CommandResult>>();
  if (auto registered = commands.check(label, command); !registered) {
    answer->emplace(registered.error());
    return answer;
  }
  // The lookup is dereferenced directly, which relies on the check above having accepted the
  // command.
  const runtime::CommandHandler* handler = &commands.find(command)->handler;
  const runtime::Sender sender{std::move(label), "http://127.0.0.1/", page};
  const runtime::Args arguments(command, args);
  const runtime::Invocation invocation{sender, command, arguments};
  (*handler)(invocation, runtime::Reply([answer](runtime::CommandResult result) {
               answer->emplace(std::move(result));
             }));
  return answer;
}

void FakeRuntime::close_page(runtime::PageId page) {
  for (const runtime::PageObserver& observer : page_observers) observer(page);
}

}  // namespace orvane::testing
