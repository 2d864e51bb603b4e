// A runtime without a window system, recording what the host asks of it. Commands are called
// as the IPC bridge would call them once a call has passed the permission check.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace orvane::testing {

using runtime::Json;

class FakeWindow final : public runtime::Window {
 public:
  explicit FakeWindow(runtime::WindowSettings settings);

  [[nodiscard]] const std::string& label() const override { return settings_.label; }
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> set_focus() override;
  Result<void> set_always_on_top(bool on_top) override;
  Result<void> request_user_attention(runtime::AttentionLevel level) override;
  [[nodiscard]] Result<runtime::WindowState> state() const override;

  [[nodiscard]] const runtime::WindowSettings& settings() const { return settings_; }
  std::vector<std::string>
      operations;  // "show", "hide", "focus", "on-top:1", "attention:informational"
  std::optional<std::string> fail_with;  // makes every operation fail with this text

 private:
  Result<void> record(std::string operation);

  runtime::WindowSettings settings_;
  runtime::WindowState state_;
};

// What a call answered; filled in when the command answers, which may be later.
using Answer = std::shared_ptr<std::optional<runtime::CommandResult>>;

class FakeRuntime final : public runtime::Runtime {
 public:
  void register_command(std::string name, runtime::CommandHandler handler,
                        std::vector<std::string> windows = {}) override;
  void set_close_rule(runtime::CloseRule rule) override { close_rule = std::move(rule); }
  void add_page_observer(runtime::PageObserver observer) override {
    page_observers.push_back(std::move(observer));
  }
  runtime::UiDispatcher ui_dispatcher() override;
  Result<void> create_tray(const runtime::TraySettings& settings,
                           runtime::TrayMenuHandler on_menu) override;
  Result<int> run(const runtime::RunSettings& settings, runtime::SetupStep setup) override;

  runtime::Window* find_window(std::string_view label) override;
  Result<runtime::Window*> create_window(const runtime::WindowSettings& settings) override;
  Result<void> emit(std::string_view event, const Json& payload) override;
  Result<void> emit_to(std::string_view window_label, std::string_view event,
                       const Json& payload) override;
  void exit(int status) override { exit_status = status; }

  // Calls a registered command from a page of window `label`.
  Answer call(std::string_view command, const Json& args, runtime::PageId page = 1,
              std::string label = "main");
  // Reports a page gone, as a navigation or a closed window would.
  void close_page(runtime::PageId page);
  // Runs the tasks handed to the UI thread so far (from any thread); answers how many ran.
  std::size_t run_ui_tasks();
  [[nodiscard]] FakeWindow* window(std::string_view label);

  runtime::CommandRegistry commands;
  std::vector<std::string> command_names;
  runtime::CloseRule close_rule;
  std::vector<runtime::PageObserver> page_observers;
  std::map<std::string, std::unique_ptr<FakeWindow>, std::less<>> windows;
  std::vector<std::pair<std::string, Json>> emitted;
  std::optional<runtime::RunSettings> ran_with;
  Result<int> run_result = 0;
  std::optional<int> exit_status;
  std::optional<runtime::TraySettings> tray;

 private:
  std::mutex ui_mutex_;
  std::deque<runtime::UiTask> ui_tasks_;  // guarded by ui_mutex_
};

}  // namespace orvane::testing
