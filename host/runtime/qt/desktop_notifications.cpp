#include "runtime/qt/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace orvane::runtime::qt {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

}  // namespace

DesktopNotifications::DesktopNotifications(QString application, std::function<void()> bring_forward)
    : application_(std::move(application)), bring_forward_(std::move(bring_forward)) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.connect(kService, kPath, kInterface, "ActionInvoked", this,
              SLOT(action_invoked(uint, QString)));
  bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(closed(uint, uint)));
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::present(std::unique_ptr<QWebEngineNotification> notification) {
  // A notification with the tag of one still shown replaces it, as in a browser.
  uint replaces = 0;
  for (const auto& [id, shown] : shown_) {
    if (!notification->tag().isEmpty() && shown->matches(notification.get())) replaces = id;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  call << application_ << replaces << QString() << notification->title() << notification->message()
       << QStringList{"default", "Open"} << QVariantMap{{"desktop-entry", application_}} << -1;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
  auto* pending = notification.release();
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, pending](QDBusPendingCallWatcher* done) {
            std::unique_ptr<QWebEngineNotification> owned(pending);
            done->deleteLater();
            const QDBusPendingReply<uint> reply = *done;
            if (reply.isError()) return;  // no service: the page's notification goes unseen
            const uint id = reply.value();
            QObject::connect(owned.get(), &QWebEngineNotification::closed, this, [id] {
              QDBusMessage close =
                  QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
              close << id;
              QDBusConnection::sessionBus().asyncCall(close);
            });
            owned->show();
            shown_[id] = std::move(owned);
          });
}

void DesktopNotifications::action_invoked(uint id, const QString& /*action*/) {
  auto it = shown_.find(id);
  if (it == shown_.end()) return;
  if (bring_forward_) bring_forward_();
  it->second->click();
}

void DesktopNotifications::closed(uint id, uint /*reason*/) {
  auto it = shown_.find(id);
  if (it == shown_.end()) return;
  // Disconnected first: the page is told, but nothing asks the service to close it again.
  QObject::disconnect(it->second.get(), &QWebEngineNotification::closed, this, nullptr);
  it->second->close();
  shown_.erase(it);
}

}  // namespace orvane::runtime::qt
