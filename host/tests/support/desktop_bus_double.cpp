// What a desktop offers the program on its session bus, for window tests: a notification
// service (org.freedesktop.Notifications) and a tray's StatusNotifierWatcher. It records what
// the program asked of them and, told to over its own control interface, answers as a user
// would: chooses a notification, dismisses it, holds the service's answers back.
//
//   orvane_desktop_bus_double [--late-watcher MS] -- command [arguments...]
//
// It takes its names on the session bus first, then runs the command and ends with its status.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kControlService = "example.orvane.TestDouble";

class NotificationService final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  QJsonArray notes;  // every Notify, in order
  QJsonArray close_requests;
  QSet<uint> open;
  bool holding = false;
  std::vector<std::pair<QDBusMessage, uint>> held;

 public Q_SLOTS:
  uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expire_timeout) {
    // A notification still open is replaced in place and keeps its id, as the protocol says.
    const uint id = replaces_id != 0 && open.contains(replaces_id) ? replaces_id : next_id_++;
    open.insert(id);
    notes.append(QJsonObject{{"id", static_cast<qint64>(id)},
                             {"appName", app_name},
                             {"replacesId", static_cast<qint64>(replaces_id)},
                             {"appIcon", app_icon},
                             {"summary", summary},
                             {"body", body},
                             {"actions", QJsonArray::fromStringList(actions)},
                             {"desktopEntry", hints.value("desktop-entry").toString()},
                             {"expireTimeout", expire_timeout}});
    if (holding) {
      setDelayedReply(true);
      held.emplace_back(message(), id);
    }
    return id;
  }

  void CloseNotification(uint id) {
    close_requests.append(static_cast<qint64>(id));
    if (open.remove(id)) Q_EMIT NotificationClosed(id, 3);
  }

  QStringList GetCapabilities() { return {"actions", "body"}; }

  QString GetServerInformation(QString& vendor, QString& version, QString& spec_version) {
    vendor = "Orvane tests";
    version = "1";
    spec_version = "1.2";
    return "notification double";
  }

 Q_SIGNALS:
  void ActionInvoked(uint id, const QString& action_key);
  void NotificationClosed(uint id, uint reason);

 private:
  uint next_id_ = 1;
};

class Watcher final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
  Q_PROPERTY(int ProtocolVersion READ protocol_version)
 public:
  QJsonArray registered;

  [[nodiscard]] QStringList items() const {
    QStringList names;
    for (const auto& item : registered) names << item.toObject().value("service").toString();
    return names;
  }
  [[nodiscard]] bool host_registered() const { return true; }  // a tray shows the items
  [[nodiscard]] int protocol_version() const { return 0; }

 public Q_SLOTS:
  void RegisterStatusNotifierItem(const QString& service) {
    registered.append(QJsonObject{{"service", service}, {"sender", message().service()}});
    Q_EMIT StatusNotifierItemRegistered(service);
  }
  void RegisterStatusNotifierHost(const QString& /*service*/) {}

 Q_SIGNALS:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierHostRegistered();
};

class Control final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "example.orvane.TestDouble")
 public:
  Control(NotificationService& notifications, Watcher& watcher)
      : notifications_(notifications), watcher_(watcher) {}

 public Q_SLOTS:
  // What the program asked of the notification service, as JSON.
  QString Notifications() {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"notes", notifications_.notes},
                                  {"closeRequests", notifications_.close_requests}})
            .toJson(QJsonDocument::Compact));
  }
  // The items registered with the watcher, as JSON.
  QString Items() {
    return QString::fromUtf8(QJsonDocument(watcher_.registered).toJson(QJsonDocument::Compact));
  }
  // Holds the service's answers to Notify back while `hold`; letting go sends them, in order.
  void Hold(bool hold) {
    notifications_.holding = hold;
    if (hold) return;
    for (auto& [call, id] : notifications_.held)
      QDBusConnection::sessionBus().send(call.createReply(QVariant::fromValue(id)));
    notifications_.held.clear();
  }
  // The user chooses the notification (its body, the "default" action).
  void Choose(uint id) { Q_EMIT notifications_.ActionInvoked(id, "default"); }
  // The user dismisses it.
  void Dismiss(uint id) {
    notifications_.open.remove(id);
    Q_EMIT notifications_.NotificationClosed(id, 2);
  }

 private:
  NotificationService& notifications_;
  Watcher& watcher_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList command = QCoreApplication::arguments().mid(1);
  // --late-watcher MS: the tray's watcher takes its name only MS after the command started, as
  // a desktop's panel that comes up after the programs started at login.
  int late_watcher_ms = -1;
  if (command.value(0) == "--late-watcher") {
    bool number = false;
    late_watcher_ms = command.value(1).toInt(&number);
    if (!number || late_watcher_ms < 0) late_watcher_ms = -2;
    command = command.mid(2);
  }
  if (command.value(0) == "--") command.removeFirst();
  if (command.isEmpty() || late_watcher_ms == -2) {
    std::fputs("usage: orvane_desktop_bus_double [--late-watcher MS] -- command [arguments...]\n",
               stderr);
    return 2;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  NotificationService notifications;
  Watcher watcher;
  Control control(notifications, watcher);
  const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                        QDBusConnection::ExportAllProperties;
  const bool ready =
      bus.isConnected() &&
      bus.registerObject("/org/freedesktop/Notifications", &notifications, exported) &&
      bus.registerObject("/StatusNotifierWatcher", &watcher, exported) &&
      bus.registerObject("/Control", &control, exported) &&
      bus.registerService("org.freedesktop.Notifications") &&
      (late_watcher_ms >= 0 || bus.registerService("org.kde.StatusNotifierWatcher")) &&
      bus.registerService(kControlService);
  if (!ready) {
    std::fprintf(stderr, "the desktop double could not take its names on the session bus: %s\n",
                 qPrintable(bus.lastError().message()));
    return 2;
  }

  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.setInputChannelMode(QProcess::ForwardedInputChannel);
  int status = 1;
  QObject::connect(&child, &QProcess::finished, &application,
                   [&status](int code, QProcess::ExitStatus how) {
                     status = how == QProcess::NormalExit ? code : 128 + 9;
                     QCoreApplication::exit(0);
                   });
  QObject::connect(&child, &QProcess::errorOccurred, &application,
                   [&child, &status](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     std::fprintf(stderr, "cannot start %s\n", qPrintable(child.program()));
                     status = 127;
                     QCoreApplication::exit(0);
                   });
  if (late_watcher_ms >= 0) {
    QTimer::singleShot(late_watcher_ms, &application, [&bus] {
      if (!bus.registerService("org.kde.StatusNotifierWatcher"))
        std::fputs("the desktop double could not take the watcher's name late\n", stderr);
    });
  }
  child.start(command.first(), command.mid(1));
  QCoreApplication::exec();
  return status;
}

#include "desktop_bus_double.moc"
