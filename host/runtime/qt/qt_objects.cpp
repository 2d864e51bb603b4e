// The Qt objects of the backend: the window widget, the page with its navigation and permission
// rules, the channel object and the local origin's scheme handler.
#include "runtime/qt/qt_objects.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>

#include "assets/asset_server.h"
#include "runtime/qt/qt_runtime.h"
#include "runtime/qt/qt_shared.h"
#include "runtime/url.h"

namespace orvane::runtime::qt {

namespace {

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
  connect(this, &QWebEnginePage::featurePermissionRequested, this, &WebPage::answer_permission);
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

}  // namespace orvane::runtime::qt
