// Web notifications of permitted pages, shown by the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Choosing one brings the main window
// forward and tells the page it was clicked.
#pragma once

#include <QObject>
#include <QString>
#include <QWebEngineNotification>
#include <functional>
#include <map>
#include <memory>

namespace orvane::runtime::qt {

class DesktopNotifications final : public QObject {
  Q_OBJECT
 public:
  DesktopNotifications(QString application, std::function<void()> bring_forward);
  ~DesktopNotifications() override;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  void present(std::unique_ptr<QWebEngineNotification> notification);

 private Q_SLOTS:
  void action_invoked(uint id, const QString& action);
  void closed(uint id, uint reason);

 private:
  QString application_;
  std::function<void()> bring_forward_;
  // By the service's id; a notification stays until the service or the page closes it.
  std::map<uint, std::unique_ptr<QWebEngineNotification>> shown_;
};

}  // namespace orvane::runtime::qt
