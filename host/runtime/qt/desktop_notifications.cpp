#include "runtime/qt/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace orvane::runtime::qt {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kChoose = "default";  // the action of a click on the notification itself

}  // namespace

DesktopNotifications::DesktopNotifications(QString application, QString desktop_entry,
                                           std::function<void()> bring_forward)
    : application_(std::move(application)),
      desktop_entry_(std::move(desktop_entry)),
      bring_forward_(std::move(bring_forward)) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.connect(kService, kPath, kInterface, "ActionInvoked", this,
              SLOT(action_invoked(uint, QString)));
  bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(closed(uint, uint)));
}

DesktopNotifications::~DesktopNotifications() = default;

QString DesktopNotifications::refused_in_page_script() {
  // The answer a browser gives a site whose notifications the user has blocked.
  return QStringLiteral(R"((() => {
  const refused = function Notification() {
    throw new TypeError('Notifications are not allowed in this window');
  };
  Object.defineProperty(refused, 'permission', { get: () => 'denied' });
  refused.requestPermission = (callback) => {
    if (typeof callback === 'function') callback('denied');
    return Promise.resolve('denied');
  };
  Object.defineProperty(window, 'Notification', { value: refused, configurable: false, writable: false });
})();)");
}

std::map<std::uint64_t, DesktopNotifications::Shown>::iterator DesktopNotifications::by_id(
    uint id) {
  for (auto it = shown_.begin(); it != shown_.end(); ++it)
    if (it->second.id == id && id != 0) return it;
  return shown_.end();
}

void DesktopNotifications::present(std::unique_ptr<QWebEngineNotification> notification) {
  if (!notification->tag().isEmpty()) {
    for (auto& [key, shown] : shown_) {
      if (!shown.notification->matches(notification.get())) continue;
      if (shown.asking) {
        // Its id is still on its way: this one follows once it is known, replacing it then.
        // One that waited here already is superseded without ever being shown.
        shown.next = std::move(notification);
        QWebEngineNotification* waiting = shown.next.get();
        QObject::connect(waiting, &QWebEngineNotification::closed, this, [this, key, waiting] {
          // It had already replaced the one on its way, for the page: neither stays.
          auto it = shown_.find(key);
          if (it == shown_.end() || it->second.next.get() != waiting) return;
          it->second.next.reset();
          it->second.closed_by_page = true;
        });
        return;
      }
      shown.notification = std::move(notification);
      notify(key);
      return;
    }
  }
  const std::uint64_t key = next_key_++;
  shown_[key].notification = std::move(notification);
  notify(key);
}

void DesktopNotifications::notify(std::uint64_t key) {
  Shown& shown = shown_.at(key);
  shown.asking = true;
  QWebEngineNotification* notification = shown.notification.get();
  QObject::connect(notification, &QWebEngineNotification::closed, this,
                   [this, key, notification] { page_closed(key, notification); });
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  call << application_ << shown.id << QString() << notification->title() << notification->message()
       << QStringList{kChoose, "Open"} << QVariantMap{{"desktop-entry", desktop_entry_}} << -1;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, key](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusPendingReply<uint> reply = *done;
            answered(key, !reply.isError(), reply.isError() ? 0 : reply.value());
          });
}

void DesktopNotifications::answered(std::uint64_t key, bool ok, uint id) {
  auto it = shown_.find(key);
  if (it == shown_.end()) return;
  Shown& shown = it->second;
  shown.asking = false;
  if (!ok) {
    // No service: the page's notification goes unseen, as in a browser without one.
    shown_.erase(it);
    return;
  }
  // The service may answer with a new id when the one replaced had gone meanwhile.
  shown.id = id;
  if (shown.closed_by_page) {
    close_on_service(id);
    shown_.erase(it);
    return;
  }
  shown.notification->show();
  if (shown.next) {
    shown.notification = std::move(shown.next);
    notify(key);
  }
}

void DesktopNotifications::page_closed(std::uint64_t key, const QWebEngineNotification* which) {
  auto it = shown_.find(key);
  if (it == shown_.end() || it->second.notification.get() != which) return;
  Shown& shown = it->second;
  if (shown.asking) {
    shown.closed_by_page = true;
    shown.next.reset();
    return;
  }
  close_on_service(shown.id);
  shown_.erase(it);
}

void DesktopNotifications::close_on_service(uint id) {
  QDBusMessage close =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
  close << id;
  QDBusConnection::sessionBus().asyncCall(close);
}

void DesktopNotifications::action_invoked(uint id, const QString& action) {
  if (action != kChoose) return;
  auto it = by_id(id);
  if (it == shown_.end()) return;
  if (bring_forward_) bring_forward_();
  it->second.notification->click();
}

void DesktopNotifications::closed(uint id, uint /*reason*/) {
  auto it = by_id(id);
  // While a replacement is on its way the id stays the service's: it will show that one.
  if (it == shown_.end() || it->second.asking) return;
  // Taken out first: the page is told, and nothing asks the service to close it again.
  std::unique_ptr<QWebEngineNotification> gone = std::move(it->second.notification);
  shown_.erase(it);
  QObject::disconnect(gone.get(), &QWebEngineNotification::closed, this, nullptr);
  gone->close();
}

}  // namespace orvane::runtime::qt
