#include "runtime/qt/qt_runtime.h"

#include <QPainter>
#include <QPixmap>

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebChannel>
#include <QWindow>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <cstdlib>
#include <random>
#include <sstream>

#include "assets/asset_server.h"
#include "runtime/page_scripts.h"
#include "runtime/qt/desktop_notifications.h"
#include "runtime/qt/qt_objects.h"
#include "runtime/qt/relay_source.h"
#include "runtime/qt/x11_hints.h"
#include "runtime/url.h"

namespace orvane::runtime::qt {
namespace {

constexpr const char* kChannelObject = "orvane";
// The script world that alone holds the channel; page scripts and frames never run in it.
constexpr std::uint32_t kBridgeWorld = QWebEngineScript::ApplicationWorld;
constexpr const char* kLocalScheme = "orvane";
constexpr const char* kLocalHost = "localhost";

QString text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Qt WebEngine 6.4 gives a scheme handler no way to send response headers, so a page of the
// local origin carries its content security policy in its head, ahead of any script.
std::string with_policy_meta(std::string html, const std::string& policy) {
  std::string escaped;
  for (const char c : policy) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '"': escaped += "&quot;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  const std::string meta =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" + escaped + "\">";
  const auto head = html.find("<head");
  const auto end = head == std::string::npos ? std::string::npos : html.find('>', head);
  if (end == std::string::npos) return meta + html;
  html.insert(end + 1, meta);
  return html;
}

// Chromium's switches for a host that draws a few flat pages in software: no GPU process, and
// nothing the pages never use. A value the user set stays, and ours go after it.
void choose_engine_switches() {
  std::string flags = "--disable-gpu --disable-gpu-compositing --disable-speech-api "
                      "--disable-features=MediaRouter,DialMediaRouteProvider";
  if (const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"); given && *given)
    flags = std::string(given) + " " + flags;
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
  // Qt Quick (which Qt WebEngine's widgets draw through) in software too, and no GLX from Qt's
  // X11 plugin: no GL driver (a software rasteriser and LLVM) in the program.
  setenv("QT_QUICK_BACKEND", "software", 0);
  setenv("QT_XCB_GL_INTEGRATION", "none", 0);
  // The accessibility bridge would start a session-bus service the host has no use for here.
  setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "0", 0);
}

// Whether the window system can be reached, asked before Qt would end the process over it.
bool display_available() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string chosen = platform != nullptr ? platform : "";
  if (chosen == "offscreen" || chosen == "minimal") return true;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (chosen.starts_with("wayland")) return wayland != nullptr && *wayland != '\0';
  return x11_display_reachable() ||
         (chosen.empty() && wayland != nullptr && *wayland != '\0');
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Qt objects

void HostWindow::closeEvent(QCloseEvent* event) {
  // The runtime decides; Qt never closes a window on its own.
  event->ignore();
  owner_.runtime_.close_requested(owner_);
}

void HostWindow::changeEvent(QEvent* event) {
  QWebEngineView::changeEvent(event);
  // The user has had the window in front and has moved on: the alert has done its work. (Not
  // on activation: an incoming call focuses the window and asks for attention at once, and the
  // alert must stay for a window manager that keeps the focus where the user is.)
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) owner_.focus_lost();
}

WebPage::WebPage(QWebEngineProfile* profile, QtWebWindow& owner, QObject* parent)
    : QWebEnginePage(profile, parent), owner_(owner) {
  connect(this, &QWebEnginePage::featurePermissionRequested, this,
          &WebPage::answer_permission);
  // A new document is a new page: what the old one set up with the host goes with it.
  connect(this, &QWebEnginePage::loadStarted, this, [this] {
    owner_.loading_ = true;
    owner_.page_ = owner_.runtime_.replace_page(owner_.page_);
  });
  connect(this, &QWebEnginePage::loadFinished, this, [this] { owner_.loading_ = false; });
  connect(this, &QWebEnginePage::renderProcessTerminated, this,
          [this] { owner_.page_ = owner_.runtime_.replace_page(owner_.page_); });
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType /*type*/,
                                      bool is_main_frame) {
  // Frames are the page's own business (its policy says which it may show); the window itself
  // shows only permitted pages, or what the host loaded.
  if (!is_main_frame) return true;
  if (!host_load_.isEmpty() && url == host_load_) {
    host_load_.clear();
    return true;
  }
  return owner_.runtime_.permitted_origin(url.toString().toStdString());
}

QWebEnginePage* WebPage::createWindow(WebWindowType /*type*/) {
  return nullptr;  // the host opens its windows itself, never for a page
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel /*level*/,
                                       const QString& message, int /*line*/,
                                       const QString& /*source*/) {
  QtRuntime& runtime = owner_.runtime_;
  const std::string line = message.toStdString();
  if (runtime.eval_tag_.empty() || !line.starts_with(runtime.eval_tag_)) return;
  const std::string rest = line.substr(runtime.eval_tag_.size());
  const auto cut = rest.find(':');
  if (cut == std::string::npos || cut + 1 >= rest.size()) return;
  const std::uint64_t id = std::strtoull(rest.substr(0, cut).c_str(), nullptr, 10);
  auto pending = runtime.evaluations_.find(id);
  if (pending == runtime.evaluations_.end()) return;
  auto done = std::move(pending->second);
  runtime.evaluations_.erase(pending);
  const std::string value = rest.substr(cut + 2);
  if (rest[cut + 1] == '!') return done(Error{value});
  // Undefined, or a value JSON has no text for (a function, for instance): null.
  if (value.empty()) return done(Json(nullptr));
  Json parsed = Json::parse(value, nullptr, false);
  done(parsed.is_discarded() ? Json(nullptr) : std::move(parsed));
}

void WebPage::answer_permission(const QUrl& origin, Feature feature) {
  // The microphone for calls and notifications for incoming ones, to permitted pages in the main
  // window; nothing else to anyone.
  const bool wanted = feature == MediaAudioCapture || feature == Notifications;
  const bool granted = wanted && owner_.label() == owner_.runtime_.main_label() &&
                       owner_.runtime_.permitted_origin(origin.toString().toStdString());
  setFeaturePermission(origin, feature, granted ? PermissionGrantedByUser : PermissionDeniedByUser);
}

void Channel::post(const QString& id, const QString& message) {
  QtRuntime& runtime = owner_.runtime_;
  const PageId page = owner_.page();
  auto answer = [this, id, page](const std::string& reply) {
    // A page that has gone since it called gets nothing: its successor's calls reuse its ids.
    if (owner_.page() != page) return;
    Q_EMIT answered(id, "=" + text(reply));
  };
  // A message is first judged by its length and its first characters, so that a long one
  // without the token costs no conversion.
  const auto units = static_cast<std::size_t>(message.size());
  const std::string head =
      message.left(static_cast<qsizetype>(runtime.head_length())).toStdString();
  if (auto screened =
          runtime.screen(head, units > kMaxIpcMessageBytes ? kMaxIpcMessageBytes + 1 : units);
      !screened) {
    return answer(reply_envelope(screened.error()));
  }
  runtime.receive(owner_, id.toStdString(), message.toStdString());
}

void LocalSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  auto url = Url::parse(job->requestUrl().toString(QUrl::FullyEncoded).toStdString());
  const bool ours = url && url->host == kLocalHost && !url->port && !url->userinfo;
  if (runtime_.settings_.assets == nullptr || !ours) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // Scripts Qt injects into a page are not subject to its policy: no hashes to admit.
  auto response = runtime_.settings_.assets->respond(url->path, {});
  if (!response) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  QByteArray body(reinterpret_cast<const char*>(response->body.data()),
                  static_cast<qsizetype>(response->body.size()));
  for (const auto& [name, value] : response->headers) {
    if (name == "Content-Security-Policy")
      body = QByteArray::fromStdString(with_policy_meta(body.toStdString(), value));
  }
  // The job owns the buffer; Qt reads it after this returns. (No status either: a path the
  // client does not know answers with its not-found page.)
  auto* buffer = new QBuffer(job);
  buffer->setData(body);
  buffer->open(QIODevice::ReadOnly);
  // Qt takes the MIME type alone; the charset of our text files is UTF-8, as HTML says itself.
  std::string type = response->content_type;
  if (const auto semicolon = type.find(';'); semicolon != std::string::npos) type.resize(semicolon);
  job->reply(QByteArray::fromStdString(type), buffer);
}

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

// ---------------------------------------------------------------------------------------------
// The runtime

QtRuntime::QtRuntime() = default;

QtRuntime::~QtRuntime() {
  // The application has ended: whoever registered an observer may be gone already (start-up's
  // fetch bridge is), and no page outlives this anyway, so nobody is told.
  forget_page_observers();
  notifications_.reset();
  tray_.reset();
  menu_.reset();
  windows_.clear();
  if (profile_) profile_->removeAllUrlSchemeHandlers();
  profile_.reset();
  scheme_handler_.reset();
  application_.reset();
}

UiDispatcher QtRuntime::ui_dispatcher() {
  return [](UiTask task) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
  };
}

std::uint32_t QtRuntime::bridge_world() {
  return kBridgeWorld;
}

const std::string& QtRuntime::main_label() const {
  static const std::string none;
  return settings_.windows.empty() ? none : settings_.windows.front().label;
}

Result<void> QtRuntime::start(const RunSettings& settings) {
  if (!display_available()) return fail("cannot open a display");
  settings_ = settings;

  // The local origin, made known to the engine before it starts: secure (a secure context, as
  // calls need) and reachable by fetches from its own pages.
  if (QWebEngineUrlScheme::schemeByName(kLocalScheme).name().isEmpty()) {
    QWebEngineUrlScheme scheme(kLocalScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
  }
  choose_engine_switches();
  static int argc = 1;
  static char name[] = "orvane";
  static char* argv[] = {name, nullptr};
  application_ = std::make_unique<QApplication>(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(text(settings_.identifier));

  if (settings_.default_icon && settings_.default_icon->rgba != nullptr) {
    const IconImage& icon = *settings_.default_icon;
    const QImage image(icon.rgba, icon.width, icon.height, icon.width * 4,
                       QImage::Format_RGBA8888);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
  }

  // Browser storage persists per user, in the product's own folders.
  const QString data_dir = QDir(QStandardPaths::writableLocation(
                                    QStandardPaths::GenericDataLocation))
                               .filePath(text(settings_.identifier));
  const QString cache_dir = QDir(QStandardPaths::writableLocation(
                                     QStandardPaths::GenericCacheLocation))
                                .filePath(text(settings_.identifier));
  profile_ = std::make_unique<QWebEngineProfile>(text(settings_.identifier));
  profile_->setPersistentStoragePath(data_dir);
  profile_->setCachePath(cache_dir);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  // One client from the packaged assets and an API: a small disk cache is all it needs.
  profile_->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
  profile_->setHttpCacheMaximumSize(16 << 20);
  profile_->setSpellCheckEnabled(false);
  scheme_handler_ = std::make_unique<LocalSchemeHandler>(*this);
  profile_->installUrlSchemeHandler(kLocalScheme, scheme_handler_.get());
  notifications_ = std::make_unique<DesktopNotifications>(
      text(settings_.identifier), [this] { show_main_window(); });
  profile_->setNotificationPresenter(
      [this](std::unique_ptr<QWebEngineNotification> notification) {
        notifications_->present(std::move(notification));
      });

  begin_run(settings_.permissions);
  eval_tag_ = "\x01orvane-eval-" + random_token() + ":";
  // The relay needs Qt's WebChannel client beside it, in its world.
  QFile library(":/qtwebchannel/qwebchannel.js");
  if (!library.open(QIODevice::ReadOnly)) return fail("Qt's WebChannel script is missing");
  relay_script_ = library.readAll().toStdString() + "\n" + page_relay_script(relay_source());

  for (const WindowSettings& window : settings_.windows) {
    auto created = create_window(window);
    if (!created) return created.error();
  }
  return success();
}

Result<int> QtRuntime::run(const RunSettings& settings, SetupStep setup) {
  if (auto started = start(settings); !started) return started.error();
  if (setup) {
    if (auto done = setup(*this); !done) return done.error();
  }
  if (!exit_status_) {
    looping_ = true;
    const int status = QApplication::exec();
    looping_ = false;
    if (!exit_status_) exit_status_ = status;
  }
  return exit_status_.value_or(0);
}

void QtRuntime::exit(int status) {
  exit_status_ = status;
  if (looping_) QApplication::exit(status);
}

Window* QtRuntime::find_window(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

Result<Window*> QtRuntime::create_window(const WindowSettings& settings) {
  if (!profile_) return fail("the application has not started");
  if (settings.label.empty()) return fail("a window needs a label");
  if (windows_.contains(settings.label))
    return fail("a window labelled " + settings.label + " already exists");
  auto window = std::make_unique<QtWebWindow>(*this, settings, new_page());
  Window* created = window.get();
  windows_.emplace(settings.label, std::move(window));
  return created;
}

std::optional<PageId> QtRuntime::page_of(std::string_view window_label) const {
  auto it = windows_.find(window_label);
  if (it == windows_.end()) return std::nullopt;
  return it->second->page();
}

void QtRuntime::run_in_page(PageId page, const std::string& script) {
  for (auto& [label, window] : windows_) {
    if (window->page() == page)
      window->web_page()->runJavaScript(text(script), QWebEngineScript::MainWorld);
  }
}

bool QtRuntime::permitted_origin(const std::string& url) const {
  auto parsed = Url::parse(url);
  if (!parsed) return false;
  const std::string origin = parsed->origin();
  for (const std::string& permitted : permitted_origins())
    if (permitted == origin) return true;
  return false;
}

void QtRuntime::show_main_window() {
  QtWebWindow* main = nullptr;
  if (auto it = windows_.find(main_label()); it != windows_.end()) main = it->second.get();
  if (main == nullptr) return;
  (void)main->show();
  (void)main->set_focus();
}

void QtRuntime::close_requested(QtWebWindow& window) {
  if (keeps_window(window)) return;
  // Let it close: the window is destroyed once the event that asked has returned.
  const std::string label = window.label();
  ui_dispatcher()([this, label] {
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    const PageId page = it->second->page();
    windows_.erase(it);
    page_gone(page);
  });
}

void QtRuntime::receive(QtWebWindow& window, const std::string& id, std::string_view message) {
  const Sender sender{window.label(), window.web_page()->url().toString().toStdString(),
                      window.page()};
  const PageId page = window.page();
  QPointer<Channel> channel(window.channel_);
  QtWebWindow* target = &window;
  const std::string label = window.label();
  dispatch(sender, message, [this, channel, page, id, label, target](const std::string& answer) {
    // The window may be gone, or show another page, by the time a command answers.
    if (!channel || find_window(label) != target || target->page() != page) return;
    Q_EMIT channel->answered(text(id), "=" + text(answer));
  });
}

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

// ---------------------------------------------------------------------------------------------
// Driving pages

void QtRuntime::evaluate(std::string_view label, const std::string& function_body,
                         std::function<void(Result<Json>)> done, std::uint32_t world) {
  auto found = windows_.find(label);
  if (found == windows_.end()) return done(fail("no window " + std::string(label)));
  const std::uint64_t id = next_eval_++;
  evaluations_.emplace(id, std::move(done));
  // The value comes back as a console line with the run's tag: Qt answers a script with its
  // completion value only, never with what a promise settles to, and the page may be gone (it
  // navigated) before an answer could be asked for. The page writes its value as JSON text
  // itself, so objects keep their member order.
  const std::string head = Json(eval_tag_ + std::to_string(id) + ":").dump();
  const std::string script =
      "(() => { const report = console.log.bind(console); (async () => {\n" + function_body +
      "\n})().then((v) => { const t = v === undefined ? undefined : JSON.stringify(v);"
      " report(" + head + " + '=' + (t === undefined ? '' : t)); },"
      " (e) => report(" + head + " + '!' + String(e && e.message !== undefined ? e.message : e)));"
      " return true; })()";
  found->second->web_page()->runJavaScript(
      text(script), world, [this, id](const QVariant& started) {
        if (started.toBool()) return;
        auto pending = evaluations_.find(id);
        if (pending == evaluations_.end()) return;
        auto callback = std::move(pending->second);
        evaluations_.erase(pending);
        callback(Error{"the script did not run"});
      });
}

}  // namespace orvane::runtime::qt
