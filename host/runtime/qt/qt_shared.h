#pragma once
// What the Qt backend's files share: text conversion and the names of the channel, its script
// world and the local origin.
#include <QString>
#include <QWebEngineScript>
#include <cstdint>
#include <string>

namespace orvane::runtime::qt {

inline constexpr const char* kChannelObject = "orvane";
// The script world that alone holds the channel; page scripts and frames never run in it.
inline constexpr std::uint32_t kBridgeWorld = QWebEngineScript::ApplicationWorld;
inline constexpr const char* kLocalScheme = "orvane";
inline constexpr const char* kLocalHost = "localhost";

inline QString text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace orvane::runtime::qt
