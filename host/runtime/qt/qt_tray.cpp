// The tray icon and its menu, and the unread count on it.
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "runtime/qt/qt_objects.h"
#include "runtime/qt/qt_runtime.h"
#include "runtime/qt/qt_shared.h"

namespace orvane::runtime::qt {

// ---------------------------------------------------------------------------------------------
// Tray

Result<void> QtRuntime::create_tray(const TraySettings& settings, TrayMenuHandler on_menu) {
  if (tray_) return fail("the tray icon already exists");
  if (settings.id.empty()) return fail("the tray icon needs an identifier");
  menu_ = std::make_unique<QMenu>();
  for (const TrayMenuItem& item : settings.menu) {
    QAction* action = menu_->addAction(text(item.text));
    action->setObjectName(text(item.id));
    const std::string id = item.id;
    QObject::connect(action, &QAction::triggered, menu_.get(), [this, id] {
      if (tray_handler_) tray_handler_(*this, id);
    });
  }
  const QString icon_name =
      text(settings.icon_name.empty() ? std::string("call-start") : settings.icon_name);
  QIcon icon = QIcon::fromTheme(icon_name, QApplication::windowIcon());
  tray_icon_ = std::make_unique<QIcon>(icon);
  tray_ = std::make_unique<QSystemTrayIcon>(icon);
  tray_->setToolTip(QApplication::applicationName());
  tray_->setContextMenu(menu_.get());
  // A left click opens the menu too: a tray exporting the icon as a StatusNotifierItem (or an
  // XEmbed one) reports it as an activation, and the icon has nothing else to do on it.
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated, menu_.get(),
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
                   });
  tray_->show();
  tray_handler_ = std::move(on_menu);
  return success();
}

void QtRuntime::show_unread(const std::string& title, const std::string& tooltip, bool dot) {
  if (auto it = windows_.find(main_label()); it != windows_.end())
    it->second->native()->setWindowTitle(text(title));
  if (!tray_) return;
  tray_->setToolTip(text(tooltip));
  if (!dot || !tray_icon_) {
    if (tray_icon_) tray_->setIcon(*tray_icon_);
    return;
  }
  constexpr int kSize = 64;
  QPixmap marked = tray_icon_->pixmap(kSize, kSize);
  if (marked.isNull()) {
    marked = QPixmap(kSize, kSize);
    marked.fill(Qt::transparent);
  }
  QPainter painter(&marked);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x22, 0xc5, 0x5e));  // the product's green
  const int diameter = marked.width() * 3 / 8;
  painter.drawEllipse(marked.width() - diameter, 0, diameter, diameter);
  painter.end();
  tray_->setIcon(QIcon(marked));
}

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
