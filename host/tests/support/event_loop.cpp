/*
 * Polls a condition while handling Qt events on the calling thread, testing it before the deadline
 * so that one already true succeeds even with no wait.
 */
#include "support/event_loop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <thread>

namespace orvane::testing {

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const bool busy = dispatcher != nullptr && dispatcher->processEvents(QEventLoop::AllEvents);
    // Handling events by hand can leave objects passed to deleteLater waiting, so their deletion
    // is forced here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Sleeps only when idle, to spare the processor.
    if (!busy) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace orvane::testing
