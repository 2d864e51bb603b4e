// What the WebView2 backend's tests share: a packaged client of three files, stored as they are,
// and the backend started on the double with one main window, its pages' calls recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_server.h"
#include "runtime/windows/webview2_runtime.h"
#include "windows/webview2_double.h"

namespace orvane::runtime::windows::testing {

inline constexpr std::string_view kPage = "<!doctype html><title>Orvane</title>";
inline constexpr std::string_view kScript = "console.log('app')";
inline constexpr std::string_view kMissing = "<!doctype html><title>Not here</title>";

// The packaged client: /index.html (kPage, also for /messages/*), /assets/app.js (kScript) and
// /404.html (kMissing).
extern const assets::AssetTable kTable;

// Stored uncompressed: the double's tests are about serving, the decompressor is the identity.
Result<Bytes> identity(const assets::AssetFile& file);

void drain_messages();

// A window on the packaged client that stays hidden.
WindowSettings hidden_window(std::string label);

struct Backend : ::testing::Test {
  FakeWebView2 webview2;
  assets::AssetServer assets{kTable, "default-src 'self';", identity};
  WebView2Runtime runtime{[this]() -> Result<EnvironmentFactory> { return webview2.factory(); }};
  std::vector<std::uint8_t> icon_pixels = std::vector<std::uint8_t>(16 * 16 * 4, 0x80);
  std::vector<PageId> gone;
  std::vector<std::string> ran;  // commands that reached their handler, with the sender's window

  RunSettings settings();
  // "ping" for every permitted window, "secret" for call-control only.
  void SetUp() override;
  void start();

  HWND hwnd(std::string_view label);
  FakeWebView& page(std::string_view label);

  // A call as the bridge script posts it, "<id>\n{token...}".
  std::wstring call(const std::string& id, const std::string& command, const std::string& token);
};

}  // namespace orvane::runtime::windows::testing
