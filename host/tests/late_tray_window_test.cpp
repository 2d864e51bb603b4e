// Window test of a start at login that comes before the desktop's panel: the program's own
// start-up under orvane_desktop_bus_double, whose tray watcher takes its name on the session bus
// only a few seconds after the program started. The icon must wait for it and register there,
// not settle for an XEmbed tray that such a desktop never shows.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <QSystemTrayIcon>
#include <chrono>

#include "runtime/qt/qt_runtime.h"
#include "support/host_run.h"
#include "support/loopback_server.h"

namespace orvane {
namespace {

using testing::HttpExchange;
using testing::HttpReply;
using testing::LoopbackServer;
using testing::pump_until;

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

HttpReply page(const HttpExchange&) {
  return HttpReply{200,
                   "OK",
                   {{"Content-Type", "text/html; charset=utf-8"}},
                   {"<!doctype html><html><head><title>page</title></head><body></body></html>"}};
}

struct Run {
  LoopbackServer app{page};
  LoopbackServer api{[](const HttpExchange&) { return HttpReply{404, "Not Found", {}, {"{}"}}; }};
  testing::HostUnderTest host{app.origin()};
};

Run* run = nullptr;

bool watcher_up() {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(kWatcher);
}

QStringList registered_items() {
  QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, "/StatusNotifierWatcher",
                                                    "org.freedesktop.DBus.Properties", "Get");
  get << QString(kWatcher) << QStringLiteral("RegisteredStatusNotifierItems");
  const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
  return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().toStringList();
}

TEST(LateTray, AStartAtLoginBeforeTheDesktopsTrayRegistersItsIconOnceTheTrayIsThere) {
  ASSERT_FALSE(watcher_up()) << "the double's watcher came too early for this test";
  EXPECT_EQ(run->host.runtime.tray(), nullptr) << "no icon while the desktop has no tray";
  // The unread count reported meanwhile is on the icon once it is made.
  run->host.runtime.show_unread("(2) Orvane", "Orvane: 2 unread", true);

  ASSERT_TRUE(pump_until(watcher_up));
  ASSERT_TRUE(pump_until([] { return !registered_items().isEmpty(); }));
  EXPECT_EQ(registered_items().size(), 1);
  ASSERT_NE(run->host.runtime.tray(), nullptr);
  EXPECT_EQ(run->host.runtime.tray()->toolTip().toStdString(), "Orvane: 2 unread");
}

}  // namespace
}  // namespace orvane

int main(int argc, char** argv) {
  using namespace orvane;
  ::testing::InitGoogleTest(&argc, argv);
  Run state;
  run = &state;
  state.host.runtime.wait_for_desktop_tray(std::chrono::seconds(60));
  return state.host.run_tests({state.app.origin(), state.api.origin(), "voice.test"}, 0);
}
