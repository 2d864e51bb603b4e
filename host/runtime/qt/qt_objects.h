// The Qt objects behind the backend: the window widget, its page, the message channel object
// and the local origin's scheme handler. Private to runtime/qt.
#pragma once

#include <QObject>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <string>

#include "runtime/qt/qt_runtime.h"

namespace orvane::runtime::qt {

// A top-level web view: the runtime decides what a close request does, and the window's
// urgency ends once the user has had it in front and moved on.
class HostWindow final : public QWebEngineView {
  Q_OBJECT
 public:
  explicit HostWindow(QtWebWindow& owner) : owner_(owner) {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QtWebWindow& owner_;
};

// One window's page: keeps navigation to the permitted origins, opens no other window, answers
// permission requests, and hands the runtime the answers of evaluated scripts.
class WebPage final : public QWebEnginePage {
  Q_OBJECT
 public:
  WebPage(QWebEngineProfile* profile, QtWebWindow& owner, QObject* parent);
  // The next navigation to `url` comes from the host itself.
  void expect_host_load(const QUrl& url) { host_load_ = url; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override;

 private:
  void answer_permission(const QUrl& origin, Feature feature);

  QtWebWindow& owner_;
  QUrl host_load_;
};

// The host's end of a window's message channel, registered with the channel under the name the
// relay looks up, in the relay's script world only.
class Channel final : public QObject {
  Q_OBJECT
 public:
  explicit Channel(QtWebWindow& owner, QObject* parent) : QObject(parent), owner_(owner) {}

  // A call from the relay: `id` is the bridge's, `message` the call with the run's token.
  Q_INVOKABLE void post(const QString& id, const QString& message);

 Q_SIGNALS:
  // The answer to call `id`: "=" and the reply envelope.
  void answered(const QString& id, const QString& text);

 private:
  QtWebWindow& owner_;
};

// Answers orvane://localhost from the packaged asset table.
class LocalSchemeHandler final : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  explicit LocalSchemeHandler(QtRuntime& runtime) : runtime_(runtime) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  QtRuntime& runtime_;
};

}  // namespace orvane::runtime::qt
