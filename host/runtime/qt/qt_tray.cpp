// The tray icon and its menu, and the unread count on it.
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>

#include "runtime/qt/qt_objects.h"
#include "runtime/qt/qt_runtime.h"
#include "runtime/qt/qt_shared.h"
#include "runtime/qt/x11_hints.h"

namespace orvane::runtime::qt {

// ---------------------------------------------------------------------------------------------
// Tray

constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";

namespace {

// A StatusNotifierItem watcher with a host that shows the items: what Qt looks for before it
// exports the icon that way.
bool status_notifier_host_present() {
  // Every failure on this path answers false: no session bus, no registered watcher, an error
  // reply or a timeout. While the icon waits, that only means another look at the next poll.
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcherService)) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, "/StatusNotifierWatcher",
                                                    "org.freedesktop.DBus.Properties", "Get");
  get << QString(kWatcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
  // The call blocks the UI thread, so this limit bounds how long one check can stall it.
  constexpr int kTimeoutMs = 500;
  const QDBusMessage reply = bus.call(get, QDBus::Block, kTimeoutMs);
  // Properties.Get wraps its value in a D-Bus variant, hence the two unwrapping steps. An empty or
  // mistyped reply turns into an invalid QVariant, whose toBool() is false.
  return reply.type() == QDBusMessage::ReplyMessage &&
         qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().toBool();
}

bool desktop_tray_present() {
  return status_notifier_host_present() || x11_tray_manager_present();
}

}  // namespace

// Success means the menu exists, not yet the icon: tray() stays null while the wait for a desktop
// tray goes on.
Result<void> QtRuntime::create_tray(const TraySettings& settings, TrayMenuHandler on_menu) {
  // During that wait only menu_ is set, so testing tray_ alone would let a second call replace the
  // menu under the running poll.
  if (tray_ || menu_) return fail("the tray icon already exists");
  if (settings.id.empty()) return fail("the tray icon needs an identifier");
  menu_ = std::make_unique<QMenu>();
  for (const TrayMenuItem& item : settings.menu) {
    QAction* action = menu_->addAction(text(item.text));
    action->setObjectName(text(item.id));
    // Copied because the click comes long after `settings` may have gone.
    const std::string id = item.id;
    QObject::connect(action, &QAction::triggered, menu_.get(), [this, id] {
      if (tray_handler_) tray_handler_(*this, id);
    });
  }
  const QString icon_name =
      text(settings.icon_name.empty() ? std::string("call-start") : settings.icon_name);
  tray_icon_ = std::make_unique<QIcon>(QIcon::fromTheme(icon_name, QApplication::windowIcon()));
  // show_unread() may have run before the tray was created; its tooltip is kept, and the
  // application name fills in only when there is none.
  if (tray_tooltip_.isEmpty()) tray_tooltip_ = QApplication::applicationName();
  tray_handler_ = std::move(on_menu);
  if (tray_wait_.count() <= 0 || desktop_tray_present()) {
    make_tray_icon();
    return success();
  }
  // Polled rather than watched: the watcher's host may register after the watcher's name.
  constexpr int kPollMs = 500;
  tray_poll_ = std::make_unique<QTimer>();
  tray_poll_->setInterval(kPollMs);
  QObject::connect(
      tray_poll_.get(), &QTimer::timeout, menu_.get(),
      [this, started = std::chrono::steady_clock::now()] {
        // The cap is checked only on a tick: with a cap of 1200 ms and ticks every 500 ms, the
        // icon is made at about 1500 ms even if no tray has appeared.
        if (desktop_tray_present() || std::chrono::steady_clock::now() - started >= tray_wait_) {
          // Without the stop, each later tick would replace the icon with a new one.
          tray_poll_->stop();
          make_tray_icon();
        }
      });
  tray_poll_->start();
  return success();
}

// Needs menu_ and tray_icon_, which create_tray() sets before either path leads here.
void QtRuntime::make_tray_icon() {
  tray_ = std::make_unique<QSystemTrayIcon>(*tray_icon_);
  tray_->setContextMenu(menu_.get());
  // A left click opens the menu too: a tray exporting the icon as a StatusNotifierItem (or an
  // XEmbed one) reports it as an activation, and the icon has nothing else to do on it.
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated, menu_.get(),
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
                   });
  // Brings in the tooltip and dot recorded while there was no icon, before it is first shown.
  apply_tray_unread();
  tray_->show();
}

// Each part stands alone: a missing main window skips the title, and a missing icon leaves the
// tooltip and dot stored for make_tray_icon().
void QtRuntime::show_unread(const std::string& title, const std::string& tooltip, bool dot) {
  if (auto it = windows_.find(main_label()); it != windows_.end())
    it->second->native()->setWindowTitle(text(title));
  tray_tooltip_ = text(tooltip);
  tray_dot_ = dot;
  apply_tray_unread();
}

void QtRuntime::apply_tray_unread() {
  if (!tray_ || !tray_icon_) return;
  tray_->setToolTip(tray_tooltip_);
  if (!tray_dot_) {
    // The dot is painted on a copy, so going back to the plain icon needs no repainting.
    tray_->setIcon(*tray_icon_);
    return;
  }
  constexpr int kSize = 64;
  QPixmap marked = tray_icon_->pixmap(kSize, kSize);
  // An icon with no image gives a null pixmap, which cannot be painted on; the dot then stands on
  // a transparent square.
  if (marked.isNull()) {
    marked = QPixmap(kSize, kSize);
    marked.fill(Qt::transparent);
  }
  QPainter painter(&marked);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x22, 0xc5, 0x5e));  // the product's green
  // Measured from the pixmap, since a theme may supply a smaller one than asked for. A width of 64
  // gives a dot of 24 starting at x = 40, in the top right corner.
  const int diameter = marked.width() * 3 / 8;
  painter.drawEllipse(marked.width() - diameter, 0, diameter, diameter);
  painter.end();
  tray_->setIcon(QIcon(marked));
}

// Triggers the action itself, so the handler runs just as for a click, and it works while the icon
// is still waiting. An unknown id fails.
Result<void> QtRuntime::activate_tray_item(std::string_view item_id) {
  if (!menu_) return fail("no tray menu item " + std::string(item_id));
  for (QAction* action : menu_->actions()) {
    if (action->objectName().toStdString() == item_id) {
      action->trigger();
      return success();
    }
  }
  return fail("no tray menu item " + std::string(item_id));
}

}  // namespace orvane::runtime::qt
