#include "framework/window.hpp"

#include <cstdlib>
#include <string_view>

#include "framework/app.hpp"
#include "framework/ipc_bridge.hpp"
#include "framework/navigation.hpp"
#include "framework/printing.hpp"
#include "framework/services/opener.hpp"

namespace scriptor::framework {
namespace {

PermissionKind kind_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (webkit_user_media_permission_is_for_display_device(media)) return PermissionKind::ScreenCapture;
    if (audio && video) return PermissionKind::CameraAndMicrophone;
    if (audio) return PermissionKind::Microphone;
    if (video) return PermissionKind::Camera;
    return PermissionKind::Other;
  }
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return PermissionKind::Geolocation;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return PermissionKind::Notification;
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return PermissionKind::PointerLock;
  return PermissionKind::Other;
}

void set_icon(GtkWindow* window, const Icon& icon) {
  if (icon.width <= 0 || icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4) return;
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
  g_bytes_unref(bytes);
}

WebKitSettings* page_settings(bool automation) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_media_stream(settings, TRUE);
  // Test runs usually have no capture hardware, and get WebKit's made-up devices; a run that
  // brings its own sound server with a real source asks for the real devices instead.
  const char* real_capture = automation ? std::getenv("SCRIPTOR_TEST_REAL_CAPTURE") : nullptr;
  if (automation && !(real_capture && std::string_view(real_capture) == "1"))
    webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  return settings;
}

// Tests collect real printed PDFs through a file named for the run; a user always gets the dialog.
PrintTarget print_target(bool automation) {
  const char* file = automation ? std::getenv("SCRIPTOR_TEST_PRINT_TO_FILE") : nullptr;
  return file && *file ? PrintTarget{file} : PrintTarget{};
}

}  // namespace

Window::Window(App& app, WindowBuilder builder)
    : app_(app),
      config_(std::move(builder.config)),
      permission_hook_(std::move(builder.on_permission_request)),
      print_target_(print_target(app.automation())) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config_.title.c_str());
  gtk_window_set_default_size(window_, config_.width, config_.height);
  if (config_.min_width > 0 || config_.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = config_.min_width;
    hints.min_height = config_.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (config_.centered) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window_, config_.resizable);
  gtk_window_set_decorated(window_, config_.decorations);
  set_icon(window_, app.config().icon);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_page_bridge(*this, content);
  WebKitSettings* settings = page_settings(app.automation());
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context(), "user-content-manager",
                                       content, "settings", settings, "is-controlled-by-automation",
                                       app.automation() ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroyed), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_page_gone), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
  connect_printing(view_, print_target_);

  load_page();
  if (config_.maximized) gtk_window_maximize(window_);
  if (config_.fullscreen) gtk_window_fullscreen(window_);
  if (config_.visible) {
    gtk_widget_show_all(GTK_WIDGET(window_));
    if (config_.focus) gtk_window_present(window_);
  }
}

Window::~Window() { destroy(); }

void Window::load_page() { webkit_web_view_load_uri(view_, (std::string(kPageOrigin) + config_.url).c_str()); }

void Window::destroy() {
  if (!window_) return;
  GtkWidget* widget = GTK_WIDGET(window_);
  g_signal_handlers_disconnect_by_data(widget, this);
  window_ = nullptr;
  gtk_widget_destroy(widget);
}

void Window::unminimize_and_focus() {
  gtk_window_deiconify(window_);
  gtk_window_present(window_);
}

void Window::toggle_maximize() {
  if (gtk_window_is_maximized(window_)) gtk_window_unmaximize(window_);
  else gtk_window_maximize(window_);
}

void Window::print() { print_view(view_, print_target_); }

void Window::toggle_devtools() {
  // Turned on at first use: the inspector's hooks cost the page nothing until then.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  if (devtools_open_) webkit_web_inspector_close(inspector);
  else webkit_web_inspector_show(inspector);
  devtools_open_ = !devtools_open_;
}

bool Window::close_requested() { return app_.window_close_requested(*this); }

gboolean Window::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  return static_cast<Window*>(self)->close_requested() ? FALSE : TRUE;
}

// The page (or a WebDriver session) asked to close: the same gate as the close button.
void Window::on_view_close(WebKitWebView*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  if (window->close_requested()) gtk_widget_destroy(GTK_WIDGET(window->window_));
}

void Window::on_title(GObject*, GParamSpec*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  const gchar* title = webkit_web_view_get_title(window->view_);
  gtk_window_set_title(window->window_, title && *title ? title : window->config_.title.c_str());
}

gboolean Window::on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self) {
  auto* window = static_cast<Window*>(self);
  if (!window->permission_hook_) return FALSE;
  switch (window->permission_hook_(view, kind_of(request))) {
    case PermissionAnswer::Allow:
      webkit_permission_request_allow(request);
      return TRUE;
    case PermissionAnswer::Deny:
      webkit_permission_request_deny(request);
      return TRUE;
    case PermissionAnswer::Default:
      break;
  }
  return FALSE;
}

// The page never opens windows of its own; links meant for a new window go to the
// desktop (see on_decide_policy).
GtkWidget* Window::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The window shows the application's page and nothing else: a link, a script or a dropped
// file never replaces it. Web and contact addresses the user followed open on the desktop.
// A navigation does not say whether it is the main frame's, so the frames the page may show
// are let through here and kept out of the main frame when its load starts (on_load_changed)
// and, should it get that far, when their answer arrives.
gboolean Window::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) {
  auto* window = static_cast<Window*>(self);
  const auto& frame_origins = window->app_.config().content_policy.frame_origins;
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const gchar* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) || may_fill_main_frame(uri ? uri : ""))
      return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = raw ? raw : "";
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  switch (classify_navigation(uri, frame_origins)) {
    case NavigationTarget::Page:
      if (!new_window) return FALSE;
      break;
    case NavigationTarget::AllowedFrame:
      if (!new_window) return FALSE;
      [[fallthrough]];
    case NavigationTarget::Desktop:
      // Only what the user chose to follow: a script may not send addresses to the desktop.
      if (webkit_navigation_action_is_user_gesture(action))
        if (Status opened = open_with_desktop(*window, uri); !opened)
          g_warning("the address could not be opened on the desktop: %s", opened.error().c_str());
      break;
    case NavigationTarget::Refused:
      break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The navigation decision cannot tell the main frame from the page's frames, so an address
// meant for a frame (the video host, a blob the page made) may start loading in the main
// frame: it is stopped there before anything is asked of its server.
void Window::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  const gchar* uri = webkit_web_view_get_uri(view);
  if (event == WEBKIT_LOAD_STARTED && !may_fill_main_frame(uri ? uri : "")) webkit_web_view_stop_loading(view);
}

// A main-frame load that was refused or failed would otherwise leave the web view's error
// page in the window; the page it was meant to replace stays instead.
gboolean Window::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer) {
  return may_fill_main_frame(uri ? uri : "") ? FALSE : TRUE;
}

// Only the page can confirm a close, so a window whose page crashed could never be closed;
// the page starts again instead, where the autosave offers what it last held.
void Window::on_page_gone(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  g_warning("the page ended unexpectedly (%s); loading it again",
            reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash");
  static_cast<Window*>(self)->load_page();
}

void Window::on_destroyed(GtkWidget*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  window->window_ = nullptr;
  window->app_.window_destroyed(*window);  // deletes the window object
}

}  // namespace scriptor::framework
