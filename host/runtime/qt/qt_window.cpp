// A labelled window: a top-level web view with its page, scripts and channel, and its window
// state as the X server holds it.
#include <QApplication>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWindow>

#include "runtime/page_scripts.h"
#include "runtime/qt/desktop_notifications.h"
#include "runtime/qt/qt_objects.h"
#include "runtime/qt/qt_runtime.h"
#include "runtime/qt/qt_shared.h"
#include "runtime/qt/relay_source.h"
#include "runtime/qt/x11_hints.h"

namespace orvane::runtime::qt {

// ---------------------------------------------------------------------------------------------
// Windows

QtWebWindow::QtWebWindow(QtRuntime& runtime, const WindowSettings& settings, PageId first_page)
    : runtime_(runtime),
      label_(settings.label),
      window_(std::make_unique<HostWindow>(*this)),
      page_(first_page),
      always_on_top_(settings.always_on_top) {
  view_ = window_.get();
  page_object_ = new WebPage(runtime.profile_.get(), *this, window_.get());
  channel_ = new Channel(*this, window_.get());
  auto* web_channel = new QWebChannel(window_.get());
  web_channel->registerObject(kChannelObject, channel_);
  // Registered in the bridge's world only: no page or frame, whatever its origin, can post to it.
  page_object_->setWebChannel(web_channel, kBridgeWorld);

  QWebEngineScript bridge;
  bridge.setName("orvane-bridge");
  bridge.setSourceCode(text(runtime.page_bridge_script()));
  bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
  bridge.setWorldId(QWebEngineScript::MainWorld);
  bridge.setRunsOnSubFrames(false);
  page_object_->scripts().insert(bridge);
  QWebEngineScript relay;
  relay.setName("orvane-relay");
  relay.setSourceCode(text(runtime.relay_script_));
  relay.setInjectionPoint(QWebEngineScript::DocumentCreation);
  relay.setWorldId(kBridgeWorld);
  relay.setRunsOnSubFrames(false);
  page_object_->scripts().insert(relay);
  if (label_ != runtime.main_label()) {
    QWebEngineScript refused;
    refused.setName("orvane-no-notifications");
    refused.setSourceCode(DesktopNotifications::refused_in_page_script());
    refused.setInjectionPoint(QWebEngineScript::DocumentCreation);
    refused.setWorldId(QWebEngineScript::MainWorld);
    refused.setRunsOnSubFrames(true);
    page_object_->scripts().insert(refused);
  }

  // The client draws with CSS and canvas alone: WebGL and plugins would only cost memory.
  QWebEngineSettings* web = page_object_->settings();
  web->setAttribute(QWebEngineSettings::WebGLEnabled, false);
  web->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
  web->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  web->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  web->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  web->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  window_->setPage(page_object_);
  // The page starts loading before the window is shown: the engine's processes start meanwhile.
  load(settings.url);

  window_->setWindowTitle(text(settings.title));
  const QSize size(settings.inner_size.width, settings.inner_size.height);
  if (settings.resizable) {
    window_->resize(size);
    if (settings.min_inner_size)
      window_->setMinimumSize(settings.min_inner_size->width, settings.min_inner_size->height);
  } else {
    window_->setFixedSize(size);
  }
  window_->setWindowFlag(Qt::WindowStaysOnTopHint, settings.always_on_top);
  if (!settings.focused) window_->setAttribute(Qt::WA_ShowWithoutActivating);
  if (settings.skip_taskbar) {
    window_->winId();
    set_skip_taskbar(window_->winId());
  }
  if (settings.visible) window_->show();
}

QtWebWindow::~QtWebWindow() {
  // The page goes before its view, and both before the profile.
  window_->setPage(nullptr);
  delete page_object_;
  window_.reset();
}

QWidget* QtWebWindow::native() const {
  return window_.get();
}

void QtWebWindow::load(const std::string& url) {
  const QUrl target(text(url));
  page_object_->expect_host_load(target);
  page_object_->load(target);
}

Result<void> QtWebWindow::show() {
  window_->show();
  if (urgent_) set_urgency(true);  // mapping writes the window's hints afresh
  if (focus_on_show_) {
    // Mapping alone gives no focus (without a window manager nothing does): ask for it.
    focus_on_show_ = false;
    take_focus();
  }
  return success();
}

Result<void> QtWebWindow::hide() {
  window_->hide();
  // What it asked for was about this showing of the window.
  focus_on_show_ = false;
  set_urgency(false);
  return success();
}

Result<void> QtWebWindow::set_focus() {
  if (!window_->isVisible()) {
    // Focus comes with the next show; focusing must not show the window by itself.
    window_->setAttribute(Qt::WA_ShowWithoutActivating, false);
    focus_on_show_ = true;
    return success();
  }
  take_focus();
  return success();
}

void QtWebWindow::take_focus() {
  window_->raise();
  window_->activateWindow();
  window_->setFocus(Qt::ActiveWindowFocusReason);
}

void QtWebWindow::focus_lost() {
  set_urgency(false);
}

Result<void> QtWebWindow::set_always_on_top(bool on_top) {
  always_on_top_ = on_top;
  if (QWindow* handle = window_->windowHandle(); handle != nullptr && window_->isVisible()) {
    // QWidget::setWindowFlag would hide a shown window to apply it; the window itself does not.
    handle->setFlag(Qt::WindowStaysOnTopHint, on_top);
  } else {
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
  }
  return success();
}

Result<void> QtWebWindow::request_user_attention(AttentionLevel level) {
  // X11 knows one kind of alert, the urgency hint, which the taskbar shows as a flashing or
  // highlighted button: that is the informational level. A critical request also raises it.
  // A window still hidden since its creation gets its native window now, so that the hint is
  // already there when it is first shown.
  window_->winId();
  set_urgency(true);
  if (level == AttentionLevel::critical && window_->isVisible()) window_->raise();
  return success();
}

void QtWebWindow::set_urgency(bool urgent) {
  urgent_ = urgent;
  // Qt's alert adds the window manager's demands-attention state; the urgency hint in WM_HINTS,
  // which Qt clears when the window is activated, is written here directly.
  if (urgent) QApplication::alert(window_.get());
  if (window_->testAttribute(Qt::WA_WState_Created)) set_urgency_hint(window_->winId(), urgent);
}

Result<WindowState> QtWebWindow::state() const {
  WindowState state;
  state.title = window_->windowTitle().toStdString();
  state.url = page_object_->url().toString().toStdString();
  state.inner_size = {window_->width(), window_->height()};
  state.visible = window_->isVisible();
  state.focused = window_->isActiveWindow();
  state.always_on_top = always_on_top_;
  state.resizable = window_->minimumSize() != window_->maximumSize();
  state.attention_requested = urgent_;
  return state;
}

}  // namespace orvane::runtime::qt
