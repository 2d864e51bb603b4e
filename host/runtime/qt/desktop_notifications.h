// Web notifications of permitted pages, shown by the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Choosing one brings the main window
// forward and tells the page it was clicked. A notification with the tag of one still shown
// replaces it in place: the client tags one notification per conversation.
#pragma once

#include <QObject>
#include <QString>
#include <QWebEngineNotification>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace orvane::runtime::qt {

class DesktopNotifications final : public QObject {
  Q_OBJECT
 public:
  // `application` is the name the service shows, `desktop_entry` the program's desktop entry
  // (without ".desktop"), by which the service finds its icon and settings.
  DesktopNotifications(QString application, QString desktop_entry,
                       std::function<void()> bring_forward);
  ~DesktopNotifications() override;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  void present(std::unique_ptr<QWebEngineNotification> notification);

  // A script for the pages of windows other than the main one: they are refused notifications
  // before they ask. The engine keeps its permission answers per origin, not per window, so a
  // refusal given to such a window would take the main window's grant away, and the main
  // window's grant would let it show them.
  static QString refused_in_page_script();

 private Q_SLOTS:
  void action_invoked(uint id, const QString& action);
  void closed(uint id, uint reason);

 private:
  // One notification as the service knows it: the latest of its tag, and while the service has
  // not yet answered for it, the one that came after it with the same tag.
  struct Shown {
    uint id = 0;  // the service's; 0 until it first answers
    bool asking = false;
    bool closed_by_page = false;  // while asking: the page closed it meanwhile
    std::unique_ptr<QWebEngineNotification> notification;
    std::unique_ptr<QWebEngineNotification> next;
  };

  void notify(std::uint64_t key);
  void answered(std::uint64_t key, bool ok, uint id);
  void page_closed(std::uint64_t key, const QWebEngineNotification* which);
  void close_on_service(uint id);
  std::map<std::uint64_t, Shown>::iterator by_id(uint id);

  QString application_;
  QString desktop_entry_;
  std::function<void()> bring_forward_;
  std::uint64_t next_key_ = 1;
  std::map<std::uint64_t, Shown> shown_;
};

}  // namespace orvane::runtime::qt
