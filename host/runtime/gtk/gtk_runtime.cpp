#include "runtime/gtk/gtk_runtime.h"

#include <libayatana-appindicator/app-indicator.h>

#include <array>

#include "assets/asset_server.h"
#include "runtime/gtk/relay_source.h"
#include "runtime/page_scripts.h"
#include "runtime/url.h"

namespace orvane::runtime::gtk {
namespace {

constexpr const char* kChannel = "orvane";
// The script world that alone holds the channel; page scripts and frames never run in it.
constexpr const char* kBridgeWorld = "orvane-bridge";
constexpr const char* kLocalScheme = "orvane";
constexpr const char* kLocalHost = "localhost";

// The source expression of a Content-Security-Policy hash for a script.
std::string script_hash(const std::string& source) {
  auto checksum = std::unique_ptr<GChecksum, decltype(&g_checksum_free)>(
      g_checksum_new(G_CHECKSUM_SHA256), &g_checksum_free);
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(source.data()),
                    static_cast<gssize>(source.size()));
  std::array<guint8, 32> digest{};
  gsize length = digest.size();
  g_checksum_get_digest(checksum.get(), digest.data(), &length);
  const GCharPtr encoded(g_base64_encode(digest.data(), length));
  return "'sha256-" + std::string(encoded.get()) + "'";
}

GtkWidget* widget(GtkWindow* window) {
  return GTK_WIDGET(window);
}

// Settings for a single-page client, chosen by measuring memory and start-up against WebKit's
// defaults. Compositing (GL contexts, their libraries and buffers) is the largest share of the
// web process and of its start, and the client's flat pages draw the same without it; the
// client never goes back to an earlier page through the history's cache, so that cache would
// only hold memory; nor does it draw anything with WebGL.
void apply_single_page_settings(WebKitWebView* webview) {
  WebKitSettings* settings = webkit_web_view_get_settings(webview);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Windows

GtkWebWindow::GtkWebWindow(GtkRuntime& runtime, const WindowSettings& settings, PageId first_page)
    : runtime_(runtime),
      label_(settings.label),
      content_(adopt(webkit_user_content_manager_new())),
      page_(first_page),
      always_on_top_(settings.always_on_top) {
  const GCharPtr script_text(g_strdup(runtime.page_bridge_script().c_str()));
  const GCharPtr relay_text(g_strdup(runtime.relay_script_.c_str()));
  std::vector<std::string> allow;  // WebKit's patterns ignore ports; the script checks them itself
  allow.reserve(runtime.settings_.permissions.origins.size());
  for (const UrlPattern& origin : runtime.settings_.permissions.origins) {
    allow.push_back(origin.scheme() + "://" + origin.host() + "/*");
  }
  std::vector<const gchar*> allow_list;
  for (const std::string& pattern : allow) allow_list.push_back(pattern.c_str());
  allow_list.push_back(nullptr);
  WebKitUserScript* script = webkit_user_script_new(
      script_text.get(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list.data(), nullptr);
  webkit_user_content_manager_add_script(content_.get(), script);
  webkit_user_script_unref(script);
  WebKitUserScript* relay = webkit_user_script_new_for_world(
      relay_text.get(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, allow_list.data(), nullptr);
  webkit_user_content_manager_add_script(content_.get(), relay);
  webkit_user_script_unref(relay);
  g_signal_connect(content_.get(), "script-message-with-reply-received::orvane",
                   G_CALLBACK(&GtkWebWindow::on_message), this);
  // Registered in the bridge's world only: no page or frame, whatever its origin, can post to it.
  webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), kChannel,
                                                                         kBridgeWorld);

  // The page starts loading before the window is built: WebKit launches its processes on the
  // first load, and they start up while GTK builds the window.
  webview_ =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", runtime.context_.get(),
                                   "user-content-manager", content_.get(), nullptr));
  apply_single_page_settings(webview_);
  g_signal_connect(webview_, "load-changed", G_CALLBACK(&GtkWebWindow::on_load_changed), this);
  g_signal_connect(webview_, "web-process-terminated", G_CALLBACK(&GtkWebWindow::on_process_gone),
                   this);
  webkit_web_view_load_uri(webview_, settings.url.c_str());

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, settings.title.c_str());
  gtk_window_set_default_size(window_, settings.inner_size.width, settings.inner_size.height);
  gtk_window_set_resizable(window_, settings.resizable ? TRUE : FALSE);
  if (settings.min_inner_size) {
    GdkGeometry geometry{};
    geometry.min_width = settings.min_inner_size->width;
    geometry.min_height = settings.min_inner_size->height;
    gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_skip_taskbar_hint(window_, settings.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_keep_above(window_, settings.always_on_top ? TRUE : FALSE);
  gtk_window_set_focus_on_map(window_, settings.focused ? TRUE : FALSE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(webview_));
  gtk_widget_show(GTK_WIDGET(webview_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkWebWindow::on_delete), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&GtkWebWindow::on_focus_out), this);

  if (settings.visible) gtk_widget_show(widget(window_));
}

GtkWebWindow::~GtkWebWindow() {
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(webview_, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(content_.get(), kChannel,
                                                                         kBridgeWorld);
  gtk_widget_destroy(widget(window_));
}

Result<void> GtkWebWindow::show() {
  gtk_widget_show(widget(window_));
  if (focus_on_show_) {
    // Mapping alone gives no focus (without a window manager nothing does): ask for it.
    focus_on_show_ = false;
    take_focus();
  }
  return success();
}

Result<void> GtkWebWindow::hide() {
  gtk_widget_hide(widget(window_));
  // What it asked for was about this showing of the window.
  focus_on_show_ = false;
  gtk_window_set_urgency_hint(window_, FALSE);
  return success();
}

Result<void> GtkWebWindow::set_focus() {
  if (gtk_widget_get_visible(widget(window_)) == FALSE) {
    // Focus comes with the next show; focusing must not show the window by itself.
    gtk_window_set_focus_on_map(window_, TRUE);
    focus_on_show_ = true;
    return success();
  }
  take_focus();
  return success();
}

void GtkWebWindow::take_focus() {
  gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
  gtk_widget_grab_focus(GTK_WIDGET(webview_));
}

Result<void> GtkWebWindow::set_always_on_top(bool on_top) {
  gtk_window_set_keep_above(window_, on_top ? TRUE : FALSE);
  always_on_top_ = on_top;
  return success();
}

Result<void> GtkWebWindow::request_user_attention(AttentionLevel level) {
  // X11 knows one kind of alert, the urgency hint, which the taskbar shows as a flashing or
  // highlighted button: that is the informational level. A critical request also raises it.
  // GTK hands the hint to the window system only for a realised window; one still hidden since
  // its creation (the call-control window at the first call) is not yet, and the hint would be
  // lost when it is first shown.
  gtk_widget_realize(widget(window_));
  gtk_window_set_urgency_hint(window_, TRUE);
  if (level == AttentionLevel::critical && gtk_widget_get_visible(widget(window_)) != FALSE) {
    gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
  }
  return success();
}

Result<WindowState> GtkWebWindow::state() const {
  WindowState state;
  const gchar* title = gtk_window_get_title(window_);
  state.title = title != nullptr ? title : "";
  const gchar* uri = webkit_web_view_get_uri(webview_);
  state.url = uri != nullptr ? uri : "";
  gtk_window_get_size(window_, &state.inner_size.width, &state.inner_size.height);
  state.visible = gtk_widget_get_visible(widget(window_)) != FALSE;
  state.focused = gtk_window_is_active(window_) != FALSE;
  state.always_on_top = always_on_top_;
  state.resizable = gtk_window_get_resizable(window_) != FALSE;
  state.attention_requested = gtk_window_get_urgency_hint(window_) != FALSE;
  return state;
}

gboolean GtkWebWindow::on_delete(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  window->runtime_.close_requested(*window);
  return TRUE;  // the runtime decides; GTK never destroys a window on its own
}

gboolean GtkWebWindow::on_focus_out(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer self) {
  // The user has had the window in front and has moved on: the alert has done its work. (Not
  // on focus-in: an incoming call focuses the window and asks for attention at once, and the
  // alert must stay for a window manager that keeps the focus where the user is.)
  gtk_window_set_urgency_hint(static_cast<GtkWebWindow*>(self)->window_, FALSE);
  return FALSE;
}

void GtkWebWindow::on_load_changed(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer self) {
  // A committed load is a new page: what the old one set up with the host goes with it.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* window = static_cast<GtkWebWindow*>(self);
  window->page_ = window->runtime_.replace_page(window->page_);
}

void GtkWebWindow::on_process_gone(WebKitWebView* /*view*/,
                                   WebKitWebProcessTerminationReason /*reason*/, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  window->page_ = window->runtime_.replace_page(window->page_);
}

gboolean GtkWebWindow::on_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  JSCContext* context = jsc_value_get_context(value);
  if (jsc_value_is_string(value) == FALSE) {
    const std::string text = reply_envelope(fail("ipc message is malformed"));
    JSCValue* answer = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
  }
  // Reading a long string out of JavaScript costs the UI thread about 30 ms a megabyte: a
  // message is first judged by its length and its first characters, so that a frame without
  // the token cannot stall the windows by posting large ones.
  if (auto screened = window->runtime_.screen_message(value); !screened) {
    const std::string text = reply_envelope(screened.error());
    JSCValue* answer = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
  }
  const GCharPtr text(jsc_value_to_string(value));
  window->runtime_.dispatch_message(*window, text.get(), reply, context);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The runtime

GtkRuntime::GtkRuntime() {
  // GTK's own OpenGL: on X11 it starts the GL driver (with a software rasteriser, LLVM and its
  // start-up) while opening the display, only to offer GL widgets, which no window here has;
  // WebKit draws without it, as it composites nothing. Measured: about 50 ms of start-up on the
  // path to the page. Set before any thread exists and before GTK reads it; a value the user
  // chose stays.
  g_setenv("GDK_GL", "disable", FALSE);
  // WebKit's own probe for a GPU: without these it opens an EGL display in this process (the
  // same software rasteriser and LLVM, about 20 MiB and 100 ms) only to learn which device the
  // web process may render with, though nothing here renders with one: the pages are drawn in
  // software (see apply_single_page_settings) and their frames reach this process as shared
  // memory. A device file that does not exist answers that question without EGL.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/nonexistent", FALSE);
}

GtkRuntime::~GtkRuntime() {
  // The application has ended: whoever registered an observer may be gone already (start-up's
  // fetch bridge is), and no page outlives this anyway, so nobody is told.
  forget_page_observers();
  windows_.clear();
  if (menu_) gtk_widget_destroy(menu_.get());
}

UiDispatcher GtkRuntime::ui_dispatcher() {
  return [](UiTask task) {
    // GLib owns the task from here and frees it through the destroy notify, run or not.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<UiTask*>(data))();
          return G_SOURCE_REMOVE;
        },
        new UiTask(std::move(task)), [](gpointer data) { delete static_cast<UiTask*>(data); });
  };
}

Result<void> GtkRuntime::start(const RunSettings& settings) {
  if (gtk_init_check(nullptr, nullptr) == FALSE) return fail("cannot open a display");
  settings_ = settings;

  if (settings_.default_icon && settings_.default_icon->rgba != nullptr) {
    const IconImage& icon = *settings_.default_icon;
    const gsize size = static_cast<gsize>(icon.width) * static_cast<gsize>(icon.height) * 4;
    const GBytesPtr pixels(g_bytes_new(icon.rgba, size));
    auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                  icon.width, icon.height, icon.width * 4));
    gtk_window_set_default_icon(pixbuf.get());
  }

  // Browser storage persists per user, in the product's own folders.
  const GCharPtr data_dir(
      g_build_filename(g_get_user_data_dir(), settings_.identifier.c_str(), nullptr));
  const GCharPtr cache_dir(
      g_build_filename(g_get_user_cache_dir(), settings_.identifier.c_str(), nullptr));
  auto data_manager = adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  context_ = adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));
  // One client from the packaged assets and an API: a browser's memory cache buys nothing here.
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context_.get(), kLocalScheme,
                                         &GtkRuntime::on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kLocalScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kLocalScheme);

  begin_run(settings_.permissions);
  relay_script_ = page_relay_script(relay_source());
  script_hashes_ = {script_hash(page_bridge_script()), script_hash(relay_script_)};

  for (const WindowSettings& window : settings_.windows) {
    auto created = create_window(window);
    if (!created) return created.error();
  }
  return success();
}

Result<int> GtkRuntime::run(const RunSettings& settings, SetupStep setup) {
  if (auto started = start(settings); !started) return started.error();
  if (setup) {
    if (auto done = setup(*this); !done) return done.error();
  }
  if (!exit_status_) {
    looping_ = true;
    gtk_main();
    looping_ = false;
  }
  return exit_status_.value_or(0);
}

void GtkRuntime::exit(int status) {
  exit_status_ = status;
  if (looping_) gtk_main_quit();
}

Window* GtkRuntime::find_window(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

Result<Window*> GtkRuntime::create_window(const WindowSettings& settings) {
  if (!context_) return fail("the application has not started");
  if (settings.label.empty()) return fail("a window needs a label");
  if (windows_.contains(settings.label))
    return fail("a window labelled " + settings.label + " already exists");
  auto window = std::make_unique<GtkWebWindow>(*this, settings, new_page());
  Window* created = window.get();
  windows_.emplace(settings.label, std::move(window));
  return created;
}

std::optional<PageId> GtkRuntime::page_of(std::string_view window_label) const {
  auto it = windows_.find(window_label);
  if (it == windows_.end()) return std::nullopt;
  return it->second->page();
}

void GtkRuntime::run_in_page(PageId page, const std::string& script) {
  for (auto& [label, window] : windows_) {
    if (window->page() != page) continue;
    webkit_web_view_evaluate_javascript(window->webview(), script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
}

void GtkRuntime::close_requested(GtkWebWindow& window) {
  if (keeps_window(window)) return;
  // Let it close: the window is destroyed once the signal that asked has returned.
  const std::string label = window.label();
  ui_dispatcher()([this, label] {
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    const PageId page = it->second->page();
    windows_.erase(it);
    page_gone(page);
  });
}

Result<void> GtkRuntime::screen_message(JSCValue* text) const {
  // The length in UTF-16 code units never exceeds the UTF-8 length the router limits.
  auto length = adopt(jsc_value_object_get_property(text, "length"));
  if (!length || jsc_value_is_number(length.get()) == FALSE) return fail("ipc message is malformed");
  const double units = jsc_value_to_double(length.get());
  auto head = adopt(jsc_value_object_invoke_method(text, "slice", G_TYPE_INT, 0, G_TYPE_INT,
                                                   static_cast<int>(head_length()),
                                                   G_TYPE_NONE));
  if (!head || jsc_value_is_string(head.get()) == FALSE) return fail("ipc message is malformed");
  const GCharPtr head_text(jsc_value_to_string(head.get()));
  return screen(head_text.get(), units > static_cast<double>(kMaxIpcMessageBytes)
                                              ? kMaxIpcMessageBytes + 1
                                              : static_cast<std::size_t>(units));
}

void GtkRuntime::dispatch_message(GtkWebWindow& window, std::string_view text,
                                  WebKitScriptMessageReply* reply, JSCContext* context) {
  // The reply and its context are kept until the command answers, which may be much later.
  webkit_script_message_reply_ref(reply);
  auto held = std::shared_ptr<WebKitScriptMessageReply>(reply, &webkit_script_message_reply_unref);
  auto held_context =
      std::shared_ptr<JSCContext>(JSC_CONTEXT(g_object_ref(context)), &g_object_unref);
  const gchar* uri = webkit_web_view_get_uri(window.webview());
  const Sender sender{window.label(), uri != nullptr ? uri : "", window.page()};
  dispatch(sender, text, [held, held_context](const std::string& answer) {
    JSCValue* value = jsc_value_new_string(held_context.get(), answer.c_str());
    webkit_script_message_reply_return_value(held.get(), value);
    g_object_unref(value);
  });
}

// ---------------------------------------------------------------------------------------------
// The local origin

void GtkRuntime::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<GtkRuntime*>(self)->answer_scheme_request(request);
}

void GtkRuntime::answer_scheme_request(WebKitURISchemeRequest* request) {
  auto url = Url::parse(webkit_uri_scheme_request_get_uri(request));
  const bool ours = url && url->host == kLocalHost && !url->port && !url->userinfo;
  if (settings_.assets == nullptr || !ours) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto response = settings_.assets->respond(url->path, script_hashes_);
  if (!response) {
    GError* error =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, response.error().message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const GBytesPtr body(g_bytes_new(response->body.data(), response->body.size()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(body.get()));
  auto answer = adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response->body.size())));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response->status),
                                        nullptr);
  webkit_uri_scheme_response_set_content_type(answer.get(), response->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", response->content_type.c_str());
  for (const auto& [name, value] : response->headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// ---------------------------------------------------------------------------------------------
// Tray

Result<void> GtkRuntime::create_tray(const TraySettings& settings, TrayMenuHandler on_menu) {
  if (tray_) return fail("the tray icon already exists");
  if (settings.id.empty()) return fail("the tray icon needs an identifier");
  menu_ = retain(gtk_menu_new());
  tray_items_.clear();
  for (const TrayMenuItem& item : settings.menu) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
    if (entry == nullptr) return fail("cannot create the tray menu item " + item.id);
    g_object_set_data_full(G_OBJECT(entry), "orvane-item", g_strdup(item.id.c_str()), g_free);
    g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* entry, gpointer self) {
                       auto* runtime = static_cast<GtkRuntime*>(self);
                       const auto* id = static_cast<const gchar*>(
                           g_object_get_data(G_OBJECT(entry), "orvane-item"));
                       if (runtime->tray_handler_ && id != nullptr)
                         runtime->tray_handler_(*runtime, id);
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), entry);
    gtk_widget_show(entry);
    tray_items_[item.id] = entry;
  }
  const std::string icon =
      settings.icon_name.empty() ? std::string("call-start") : settings.icon_name;
  AppIndicator* indicator =
      app_indicator_new(settings.id.c_str(), icon.c_str(), APP_INDICATOR_CATEGORY_COMMUNICATIONS);
  if (indicator == nullptr) return fail("cannot create the tray icon");
  tray_ = adopt(G_OBJECT(indicator));
  app_indicator_set_menu(indicator, GTK_MENU(menu_.get()));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  tray_handler_ = std::move(on_menu);
  return success();
}

Result<void> GtkRuntime::activate_tray_item(std::string_view item_id) {
  auto it = tray_items_.find(std::string(item_id));
  if (it == tray_items_.end()) return fail("no tray menu item " + std::string(item_id));
  gtk_menu_item_activate(GTK_MENU_ITEM(it->second));
  return success();
}

// ---------------------------------------------------------------------------------------------
// Driving pages

const char* GtkRuntime::bridge_world() {
  return kBridgeWorld;
}

void GtkRuntime::evaluate(std::string_view label, const std::string& function_body,
                          std::function<void(Result<Json>)> done, const std::string& world) {
  auto found = windows_.find(label);
  if (found == windows_.end()) return done(fail("no window " + std::string(label)));
  GtkWebWindow* window = found->second.get();
  // The page writes its value as JSON text itself: an object handed back as a value loses its
  // member order on the way out of the page.
  const std::string script = "const __orvaneValue = await (async () => {\n" + function_body +
                             "\n})();\nreturn __orvaneValue === undefined ? undefined : "
                             "JSON.stringify(__orvaneValue);";
  auto* pending = new std::function<void(Result<Json>)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      window->webview(), script.c_str(), static_cast<gssize>(script.size()), nullptr,
      world.empty() ? nullptr : world.c_str(), nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<std::function<void(Result<Json>)>> callback(
            static_cast<std::function<void(Result<Json>)>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          const std::string message = error != nullptr ? error->message : "script failed";
          if (error != nullptr) g_error_free(error);
          return (*callback)(Error{message});
        }
        auto owned = adopt(value);
        // Undefined, or a value JSON has no text for (a function, for instance): null.
        if (jsc_value_is_string(value) == FALSE) return (*callback)(Json(nullptr));
        const GCharPtr text(jsc_value_to_string(value));
        (*callback)(text ? Json::parse(text.get(), nullptr, false) : Json(nullptr));
      },
      pending);
}

}  // namespace orvane::runtime::gtk
