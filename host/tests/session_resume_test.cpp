// The session's resume from sleep as logind announces it, on a private bus that stands in for
// the system bus (DBUS_SYSTEM_BUS_ADDRESS points at it): logind's PrepareForSleep(false) is a
// resume; PrepareForSleep(true), and the same signal from a sender that is not logind, are not.
#include "runtime/qt/session_resume.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>

namespace orvane::runtime::qt {
namespace {

void pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void send_prepare_for_sleep(QDBusConnection& bus, bool sleeping) {
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("PrepareForSleep"));
  signal << sleeping;
  ASSERT_TRUE(bus.send(signal));
}

TEST(SessionResume, TakesLogindsWakingAndNothingElse) {
  const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
  ASSERT_FALSE(address.isEmpty()) << "run under a private bus named as the system bus";
  int resumed = 0;
  SessionResume resume([&resumed] { ++resumed; });
  ASSERT_TRUE(resume.listen());

  QDBusConnection impostor =
      QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("impostor"));
  ASSERT_TRUE(impostor.isConnected());
  send_prepare_for_sleep(impostor, false);
  pump(500);
  EXPECT_EQ(resumed, 0) << "a sender that is not logind was believed";

  QDBusConnection logind =
      QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("logind"));
  ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
  send_prepare_for_sleep(logind, true);
  pump(500);
  EXPECT_EQ(resumed, 0) << "going to sleep is not a resume";
  send_prepare_for_sleep(logind, false);
  pump(1000);
  EXPECT_EQ(resumed, 1);
}

}  // namespace
}  // namespace orvane::runtime::qt

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
