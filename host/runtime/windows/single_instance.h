// One running copy per user. The first start holds a named mutex and a message-only window that
// later starts find by its class name; a later start hands its command line to that window
// (WM_COPYDATA) and ends, and the running copy brings its main window forward.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "common/result.h"

namespace orvane::runtime::windows {

class SingleInstance {
 public:
  // What the running copy is given: the other start's command line.
  using Handover = std::function<void(const std::wstring& command_line)>;

  // The names derive from the product identifier and the user's session.
  struct Running {};  // another copy runs and now has our command line

  // Either this is the first copy (the guard, which listens until destroyed) or another runs.
  using Claim = std::variant<std::unique_ptr<SingleInstance>, Running>;
  static Result<Claim> claim(const std::wstring& identifier, const std::wstring& command_line,
                             Handover handover);

  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  SingleInstance(SingleInstance&&) = delete;
  SingleInstance& operator=(SingleInstance&&) = delete;
  ~SingleInstance();

 private:
  SingleInstance() = default;
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HANDLE mutex_ = nullptr;
  HWND hwnd_ = nullptr;
  std::wstring class_name_;
  Handover handover_;
};

}  // namespace orvane::runtime::windows
