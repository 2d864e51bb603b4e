// The desktop session waking from sleep, as logind tells it on the system bus
// (PrepareForSleep going false).
#pragma once

#include <QObject>
#include <functional>

namespace orvane::runtime::qt {

class SessionResume final : public QObject {
  Q_OBJECT

 public:
  explicit SessionResume(std::function<void()> on_resume) : on_resume_(std::move(on_resume)) {}

  // Starts listening; false when there is no system bus to listen on.
  bool listen();

 private Q_SLOTS:
  void prepare_for_sleep(bool sleeping);

 private:
  std::function<void()> on_resume_;
};

}  // namespace orvane::runtime::qt
