#pragma once
// What the WebView2 backend's files share: text WebView2 hands out, error codes as text, and the
// local origin's host and script hashes.
#include <objbase.h>

#include <memory>
#include <sstream>
#include <string>

#include "common/result.h"
#include "runtime/windows/wide_text.h"

namespace orvane::runtime::windows {

inline constexpr const char* kLocalHost = "localhost";

// Text WebView2 hands out is the caller's to free with CoTaskMemFree.
struct TaskMemFree {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};
using TaskText = std::unique_ptr<wchar_t, TaskMemFree>;

inline std::string take_text(wchar_t* text) {
  const TaskText owned(text);
  return owned ? narrow(owned.get()) : std::string();
}

template <class Object, class Getter>
std::string read_text(Object* object, Getter getter) {
  wchar_t* text = nullptr;
  if (FAILED((object->*getter)(&text))) return {};
  return take_text(text);
}

inline std::string hresult_text(HRESULT result) {
  std::ostringstream out;
  out << "0x" << std::hex << static_cast<unsigned long>(result);
  return out.str();
}

// The source expression of a Content-Security-Policy hash for a script.
Result<std::string> script_hash(const std::string& source);

}  // namespace orvane::runtime::windows
