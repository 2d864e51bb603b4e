#include "runtime/qt/session_resume.h"

#include <QDBusConnection>

namespace orvane::runtime::qt {

bool SessionResume::listen() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return false;
  // Only logind's own name: on the system bus no other program may own it.
  return bus.connect(QStringLiteral("org.freedesktop.login1"),
                     QStringLiteral("/org/freedesktop/login1"),
                     QStringLiteral("org.freedesktop.login1.Manager"),
                     QStringLiteral("PrepareForSleep"), this, SLOT(prepare_for_sleep(bool)));
}

void SessionResume::prepare_for_sleep(bool sleeping) {
  if (!sleeping && on_resume_) on_resume_();
}

}  // namespace orvane::runtime::qt
