/*
 * Runs the application on WebView2 from start to exit, on one UI thread. run() starts COM, the
 * task queue, the environment and the configured windows, then calls the set-up step and turns the
 * message loop until WM_QUIT. WebView2 answers through that same loop, so start-up waits by
 * pumping messages and not by blocking. Windows are kept by label, and late callbacks look them up
 * again because a window may have closed meanwhile. Page ids tie answers and scripts to the page
 * they were meant for, and navigation, messages and permissions are checked against the permitted
 * origins.
 */
#include "runtime/windows/webview2_runtime.h"

#include <bcrypt.h>
#include <objbase.h>
#include <shlwapi.h>

#include <array>
#include <random>
#include <sstream>

#include "assets/asset_server.h"
#include "runtime/url.h"
#include "runtime/windows/com_object.h"
#include "runtime/windows/system_error.h"
#include "runtime/windows/user_folders.h"
#include "runtime/windows/webview2_options.h"
#include "runtime/windows/webview2_relay_source.h"
#include "runtime/windows/webview2_support.h"
#include "runtime/windows/wide_text.h"

namespace orvane::runtime::windows {
namespace {

// The icon's pixels with a round dot in the product's green at the top right corner.
std::vector<std::uint8_t> with_unread_dot(const IconImage& image) {
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  std::vector<std::uint8_t> pixels(image.rgba, image.rgba + width * height * 4);
  // The dot is three eighths of the width across and touches the top and right edges. For a 32
  // pixel icon the diameter is 12, the radius 6 and the centre (26, 6).
  const double diameter = static_cast<double>(width) * 3.0 / 8.0;
  const double radius = diameter / 2.0;
  const double centre_x = static_cast<double>(width) - radius;
  const double centre_y = radius;
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      // Half a pixel is added to measure from the pixel's middle. With the 32 pixel icon, pixel
      // (31, 0) lies 5.5 off on both axes, and 60.5 exceeds 36, so the corner stays as it was;
      // pixel (26, 0) gives 30.5 and is painted.
      const double dx = static_cast<double>(x) + 0.5 - centre_x;
      const double dy = static_cast<double>(y) + 0.5 - centre_y;
      if (dx * dx + dy * dy > radius * radius) continue;
      std::uint8_t* pixel = &pixels[(y * width + x) * 4];
      pixel[0] = 0x22;
      pixel[1] = 0xc5;
      pixel[2] = 0x5e;
      pixel[3] = 0xff;
    }
  }
  return pixels;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The runtime

WebView2Runtime::WebView2Runtime(EnvironmentSource environment)
    : environment_source_(std::move(environment)) {}

WebView2Runtime::~WebView2Runtime() {
  // The application has ended: whoever registered an observer may be gone already, and no page
  // outlives this anyway, so nobody is told.
  forget_page_observers();
  // The order matters: the tray and the windows go before the environment the webviews came from,
  // and COM is closed last, since interface pointers must be released before CoUninitialize.
  // Dropping the queue also drops waiting tasks that hold this object's address.
  tray_.reset();
  windows_.clear();
  environment_.reset();
  tasks_.reset();
  if (com_initialised_) CoUninitialize();
}

// Creates the queue on first use, so the first call must come from the UI thread. If creation
// fails the caller gets a dispatcher that discards its tasks, and start() finds the failure by
// looking at tasks_.
UiDispatcher WebView2Runtime::ui_dispatcher() {
  if (!tasks_) {
    auto created = UiTaskQueue::create();
    if (!created) return [](UiTask) {};
    tasks_ = std::move(*created);
  }
  return tasks_->dispatcher();
}

// Handles messages until done() holds. The condition is tested before each wait, and GetMessageW
// blocks, so whatever makes it true has to happen while a message is handled. WM_QUIT also ends
// the wait with success and leaves its code in exit_status_, so a caller must look there before it
// assumes that the condition was met.
Result<void> WebView2Runtime::pump_until(const std::function<bool()>& done) {
  MSG message;
  while (!done()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) return fail("the message loop failed: " + system_error_text(GetLastError()));
    if (got == 0) {
      exit_status_ = static_cast<int>(message.wParam);
      return success();
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return success();
}

Result<void> WebView2Runtime::start(const RunSettings& settings) {
  settings_ = settings;
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(apartment)) return fail("cannot initialise COM: " + hresult_text(apartment));
  // Set only after success, because a failed CoInitializeEx must not be paired with
  // CoUninitialize. S_FALSE, for COM already initialised on this thread, counts as success and
  // does need the pair.
  com_initialised_ = true;
  (void)ui_dispatcher();
  if (!tasks_) return fail("cannot create the UI task queue");

  if (settings_.default_icon) {
    auto icon = make_icon(*settings_.default_icon);
    if (!icon) return icon.error();
    icon_ = std::move(*icon);
    std::vector<std::uint8_t> marked = with_unread_dot(*settings_.default_icon);
    auto marked_icon = make_icon(
        IconImage{settings_.default_icon->width, settings_.default_icon->height, marked.data()});
    if (!marked_icon) return marked_icon.error();
    marked_icon_ = std::move(*marked_icon);
  }

  begin_run(settings_.permissions);
  std::vector<std::wstring> allowed;
  for (const std::string& origin : permitted_origins()) allowed.push_back(widen(origin));
  page_scripts_.clear();
  script_hashes_.clear();
  // Each script is hashed in the same form in which it is stored for the pages. The hashes reach
  // the content security policy through on_resource, so a script altered after this point would no
  // longer match its hash.
  for (const std::string& script :
       {page_bridge_script(), page_relay_script(kWebView2RelaySource)}) {
    auto hash = script_hash(script);
    if (!hash) return hash.error();
    script_hashes_.push_back(*hash);
    page_scripts_.push_back(widen(script));
  }
  // The first configured window is the main one: it alone may be granted permissions, and it shows
  // the unread title. With no configured windows the label is empty and matches no window, since
  // create_window refuses empty labels.
  main_label_ = settings_.windows.empty() ? std::string() : settings_.windows.front().label;

  // The environment: one per process, browser storage in the user's local folder.
  auto factory = environment_source_();
  if (!factory) return factory.error();
  auto folder = user_data_folder(settings_.identifier);
  if (!folder) return folder.error();
  auto options = make_environment_options({SchemeRegistration{.scheme = L"orvane",
                                                              .treat_as_secure = true,
                                                              .has_authority = true,
                                                              .allowed_origins = allowed}});
  // Empty means that no answer has come yet, which differs from an answer that reports failure.
  // The handler fills it in while pump_until dispatches messages; if the call itself is refused,
  // no callback is awaited and its result is stored here directly.
  std::optional<HRESULT> created;
  auto completed = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [this, &created](HRESULT result, ICoreWebView2Environment* environment) {
        created = result;
        if (SUCCEEDED(result) && environment != nullptr)
          environment_ = ComPtr<ICoreWebView2Environment>(environment);
        return S_OK;
      });
  const HRESULT asked = (*factory)(nullptr, folder->c_str(), options.get(), completed.get());
  if (SUCCEEDED(asked)) {
    if (auto pumped = pump_until([&] { return created.has_value() || exit_status_; }); !pumped)
      return pumped.error();
    // The application was told to quit before WebView2 answered. That is no error: run() then
    // skips the set-up step and returns the exit status.
    if (exit_status_ && !created) return success();
  } else {
    created = asked;
  }
  if (*created == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
    return fail("the WebView2 runtime is not installed");
  if (FAILED(*created) || !environment_)
    return fail("cannot start WebView2: " + hresult_text(*created));

  for (const WindowSettings& window : settings_.windows) {
    if (auto made = create_window(window); !made) return made.error();
  }
  // The configured windows' webviews exist before the set-up step runs.
  if (auto pumped = pump_until([&] {
        if (exit_status_) return true;
        for (const auto& [label, window] : windows_) {
          // A window is settled once it has either a controller or a failure. Waiting for the
          // controller alone would hang on a window whose webview could not be made.
          if (!window->controller() && !window->failure()) return false;
        }
        return true;
      });
      !pumped)
    return pumped.error();
  for (const auto& [label, window] : windows_) {
    if (window->failure()) return fail(*window->failure());
  }
  return success();
}

int WebView2Runtime::loop() {
  if (!exit_status_) (void)pump_until([] { return false; });
  return exit_status_.value_or(0);
}

Result<int> WebView2Runtime::run(const RunSettings& settings, SetupStep setup) {
  if (auto started = start(settings); !started) return started.error();
  if (setup && !exit_status_) {
    if (auto done = setup(*this); !done) return done.error();
  }
  const int status = loop();
  // The tray and windows are taken down here, while the queue, the environment and COM are still
  // in place, and not left to the destructor.
  tray_.reset();
  windows_.clear();
  return status;
}

// Call on the UI thread: PostQuitMessage addresses the calling thread's own queue. The status is
// recorded only when pump_until takes the WM_QUIT, and after that further calls do nothing.
void WebView2Runtime::exit(int status) {
  if (exit_status_) return;
  PostQuitMessage(status);
}

Window* WebView2Runtime::find_window(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

Result<Window*> WebView2Runtime::create_window(const WindowSettings& settings) {
  if (!environment_) return fail("the application has not started");
  if (settings.label.empty()) return fail("a window needs a label");
  if (windows_.contains(settings.label))
    return fail("a window labelled " + settings.label + " already exists");
  auto window = std::make_unique<WebView2Window>(*this, settings.label, new_page());
  // The frame's callbacks keep this plain pointer. It stays valid when the unique_ptr moves into
  // the map, because the object itself does not move, and the window owns the frame that calls
  // them. They test controller_ because the frame can be resized, moved or focused before the
  // webview has arrived.
  WebView2Window* made = window.get();
  const std::string label = settings.label;
  auto frame = NativeWindow::create(
      settings,
      NativeWindowEvents{
          .close_requested = [this, made] { close_requested(*made); },
          .resized =
              [made](RECT client) {
                if (made->controller_) made->controller_->put_Bounds(client);
              },
          .moved =
              [made] {
                if (made->controller_) made->controller_->NotifyParentWindowPositionChanged();
              },
          .focused =
              [made] {
                if (made->controller_)
                  made->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
              },
      });
  if (!frame) return frame.error();
  window->frame_ = std::move(*frame);
  if (icon_) window->frame_->set_icon(icon_.get());

  // The webview arrives later, through the message loop; the label finds the window then, if
  // it still exists.
  const std::string url = settings.url;
  auto completed = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [this, label, url](HRESULT result, ICoreWebView2Controller* controller) {
        auto it = windows_.find(label);
        if (it == windows_.end()) {
          // The window closed while its webview was being made. Nothing else holds this
          // controller, so it is closed here.
          if (controller != nullptr) controller->Close();
          return S_OK;
        }
        WebView2Window& window = *it->second;
        if (FAILED(result) || controller == nullptr) {
          // There is no caller left to return an error to, so it is kept in the window, where
          // start() finds it for the configured windows.
          window.failure_ =
              "cannot create the webview of window " + label + ": " + hresult_text(result);
          return S_OK;
        }
        if (auto attached = window.attach(controller, url); !attached)
          window.failure_ = attached.error().message;
        return S_OK;
      });
  const HRESULT asked =
      environment_->CreateCoreWebView2Controller(window->frame_->handle(), completed.get());
  if (FAILED(asked))
    return fail("cannot create the webview of window " + label + ": " + hresult_text(asked));
  // The window enters the map only after the request was accepted, so a refused one leaves no
  // trace and its label stays free. The completion comes through the message loop, after this
  // line, and finds it there.
  windows_.emplace(label, std::move(window));
  return static_cast<Window*>(made);
}

void WebView2Runtime::replace_page(WebView2Window& window) {
  window.page_ = WebviewRuntime::replace_page(window.page_);
}

void WebView2Runtime::close_requested(WebView2Window& window) {
  if (keeps_window(window)) return;
  // Let it close: destroyed once the message that asked has been handled.
  const std::string label = window.label();
  // The request comes from inside the frame's own callback, and destroying the frame there would
  // pull it away from under the running code. The task carries the label and not a reference, so a
  // window that has gone by then is simply not found.
  ui_dispatcher()([this, label] { destroy_window(label); });
}

void WebView2Runtime::destroy_window(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  // Read before the erase, which destroys the window that holds it.
  const PageId page = it->second->page();
  windows_.erase(it);
  page_gone(page);
}

bool WebView2Runtime::permitted_origin(std::string_view url) const {
  auto parsed = Url::parse(url);
  if (!parsed) return false;
  const std::string origin = parsed->origin();
  // Whole origins are compared, not prefixes, so a host that merely begins like a permitted one
  // does not pass.
  for (const std::string& permitted : permitted_origins()) {
    if (permitted == origin) return true;
  }
  return false;
}

void WebView2Runtime::on_navigation(ICoreWebView2NavigationStartingEventArgs* args) {
  // The windows show the client and nothing else: a top-level navigation elsewhere is stopped.
  const std::string uri = read_text(args, &ICoreWebView2NavigationStartingEventArgs::get_Uri);
  if (!permitted_origin(uri)) args->put_Cancel(TRUE);
}

void WebView2Runtime::on_frame_navigation(ICoreWebView2NavigationStartingEventArgs* args) {
  // A frame's document is not a new page of the window: page ids and observers stay.
  const std::string uri = read_text(args, &ICoreWebView2NavigationStartingEventArgs::get_Uri);
  if (!permitted_origin(uri)) args->put_Cancel(TRUE);
}

void WebView2Runtime::on_permission(const WebView2Window& window,
                                    ICoreWebView2PermissionRequestedEventArgs* args) {
  COREWEBVIEW2_PERMISSION_KIND kind{};
  const std::string uri = read_text(args, &ICoreWebView2PermissionRequestedEventArgs::get_Uri);
  const bool wanted = SUCCEEDED(args->get_PermissionKind(&kind)) &&
                      (kind == COREWEBVIEW2_PERMISSION_KIND_MICROPHONE ||
                       kind == COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS);
  // Three things must hold together: the kind is microphone or notifications, the asking window is
  // the main one, and the asking page has a permitted origin. A kind that cannot be read counts as
  // unwanted.
  const bool allowed = wanted && window.label() == main_label_ && permitted_origin(uri);
  // Both outcomes are set explicitly, because the default state would let WebView2 ask the user
  // itself.
  args->put_State(allowed ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                          : COREWEBVIEW2_PERMISSION_STATE_DENY);
}

void WebView2Runtime::on_web_message(WebView2Window& window,
                                     ICoreWebView2WebMessageReceivedEventArgs* args) {
  // The sender's address as WebView2 reports it; the page cannot choose it.
  const std::string source = read_text(args, &ICoreWebView2WebMessageReceivedEventArgs::get_Source);
  if (!permitted_origin(source)) return;  // no channel for a foreign page: no answer either
  wchar_t* raw = nullptr;
  if (FAILED(args->TryGetWebMessageAsString(&raw)) || raw == nullptr) return;
  const std::string text = take_text(raw);
  const auto cut = text.find('\n');
  // A message is a call number, a line break and the request. In "12\n..." the break is at 2, the
  // number is "12" and the request starts at 3. Numbers have 1 to 16 digits; anything else is
  // dropped without an answer. The number is sent back in front of the answer, so the page can
  // match it to its call.
  if (cut == std::string::npos || cut == 0 || cut > 16) return;
  const std::string call = text.substr(0, cut);
  if (call.find_first_not_of("0123456789") != std::string::npos) return;

  const Sender sender{window.label(), source, window.page()};
  const std::string label = window.label();
  const PageId page = window.page();
  dispatch(sender, std::string_view(text).substr(cut + 1),
           [this, label, page, call](const std::string& envelope) {
             // Answered to the same page only: after a navigation the call is moot.
             auto it = windows_.find(label);
             if (it == windows_.end() || it->second->page() != page || !it->second->webview())
               return;
             const std::wstring answer = widen(call + "\n" + envelope);
             it->second->webview()->PostWebMessageAsString(answer.c_str());
           });
}

std::optional<PageId> WebView2Runtime::page_of(std::string_view window_label) const {
  auto it = windows_.find(window_label);
  if (it == windows_.end()) return std::nullopt;
  return it->second->page();
}

void WebView2Runtime::run_in_page(PageId page, const std::string& script) {
  for (auto& [label, window] : windows_) {
    // The page id changes when a window's page is replaced, so a script for an earlier page
    // matches nothing and is dropped. ExecuteScript gets no completion handler, so its result is
    // not reported.
    if (window->page() == page && window->webview())
      window->webview()->ExecuteScript(widen(script).c_str(), nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// Tray

Result<void> WebView2Runtime::create_tray(const TraySettings& settings, TrayMenuHandler on_menu) {
  if (tray_) return fail("the tray icon already exists");
  if (!icon_) return fail("the tray icon needs the application icon");
  tray_handler_ = std::move(on_menu);
  auto tray = TrayIcon::create(settings, icon_.get(), [this](const std::string& item) {
    if (tray_handler_) tray_handler_(*this, item);
  });
  if (!tray) return tray.error();
  tray_ = std::move(*tray);
  // show_unread may have run before the tray existed; the tooltip and dot it stored are applied
  // now. If no tooltip was stored, the first configured window's title stands in.
  if (tray_tooltip_.empty() && !settings_.windows.empty())
    tray_tooltip_ = settings_.windows.front().title;
  if (!tray_tooltip_.empty())
    (void)tray_->set_status(tray_tooltip_,
                            tray_dot_ && marked_icon_ ? marked_icon_.get() : icon_.get());
  return success();
}

void WebView2Runtime::show_unread(const std::string& title, const std::string& tooltip, bool dot) {
  if (auto it = windows_.find(main_label_); it != windows_.end() && it->second->frame_)
    it->second->frame_->set_title(title);
  // Stored even without a tray, for create_tray to pick up later.
  tray_tooltip_ = tooltip;
  tray_dot_ = dot;
  // Falls back to the plain icon when there is no marked one. A tray exists only if icon_ does, so
  // the image is never null when it is used.
  HICON image = dot && marked_icon_ ? marked_icon_.get() : icon_.get();
  // A shell that refuses the change keeps showing the count before; nothing else depends on it.
  if (tray_) (void)tray_->set_status(tooltip, image);
}

Result<void> WebView2Runtime::activate_tray_item(std::string_view item_id) {
  if (!tray_) return fail("there is no tray icon");
  return tray_->choose(item_id);
}

}  // namespace orvane::runtime::windows
