#include "runtime/qt/qt_runtime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlScheme>
#include <cstdlib>

#include "assets/asset_server.h"
#include "runtime/page_scripts.h"
#include "runtime/qt/desktop_notifications.h"
#include "runtime/qt/qt_objects.h"
#include "runtime/qt/qt_shared.h"
#include "runtime/qt/relay_source.h"
#include "runtime/qt/x11_hints.h"
#include "runtime/url.h"

namespace orvane::runtime::qt {
namespace {

// Chromium's switches for a host that draws a few flat pages in software: no GPU process, and
// nothing the pages never use. A value the user set stays, and ours go after it.
void choose_engine_switches() {
  std::string flags =
      "--disable-gpu --disable-gpu-compositing --disable-speech-api "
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
  return x11_display_reachable() || (chosen.empty() && wayland != nullptr && *wayland != '\0');
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The runtime

QtRuntime::QtRuntime() = default;

QtRuntime::~QtRuntime() {
  // The application has ended: whoever registered an observer may be gone already (start-up's
  // fetch bridge is), and no page outlives this anyway, so nobody is told.
  forget_page_observers();
  notifications_.reset();
  tray_poll_.reset();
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
    const QImage image(icon.rgba, icon.width, icon.height, icon.width * 4, QImage::Format_RGBA8888);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
  }

  // Browser storage persists per user, in the product's own folders.
  const QString data_dir =
      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
          .filePath(text(settings_.identifier));
  const QString cache_dir =
      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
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
  // The service shows the product's name, the main window's title.
  notifications_ = std::make_unique<DesktopNotifications>(
      text(settings_.windows.empty() ? settings_.identifier : settings_.windows.front().title),
      text(settings_.identifier), [this] { show_main_window(); });
  profile_->setNotificationPresenter([this](std::unique_ptr<QWebEngineNotification> notification) {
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
      " report(" +
      head +
      " + '=' + (t === undefined ? '' : t)); },"
      " (e) => report(" +
      head +
      " + '!' + String(e && e.message !== undefined ? e.message : e)));"
      " return true; })()";
  found->second->web_page()->runJavaScript(text(script), world,
                                           [this, id](const QVariant& started) {
                                             if (started.toBool()) return;
                                             auto pending = evaluations_.find(id);
                                             if (pending == evaluations_.end()) return;
                                             auto callback = std::move(pending->second);
                                             evaluations_.erase(pending);
                                             callback(Error{"the script did not run"});
                                           });
}

}  // namespace orvane::runtime::qt
