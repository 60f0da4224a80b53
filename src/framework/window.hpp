#pragma once
// One top-level window with its web view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "framework/config.hpp"
#include "framework/printing.hpp"

namespace scriptor::framework {

class App;

enum class PermissionKind {
  Microphone,
  Camera,
  CameraAndMicrophone,
  ScreenCapture,
  Geolocation,
  Notification,
  PointerLock,
  Other
};
enum class PermissionAnswer { Allow, Deny, Default };
using PermissionHook = std::function<PermissionAnswer(WebKitWebView* view, PermissionKind kind)>;

struct WindowBuilder {
  WindowConfig config;
  PermissionHook on_permission_request;  // unset: every request is left to the web view
};

class Window {
 public:
  Window(App& app, WindowBuilder builder);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return config_.label; }
  GtkWindow* gtk() const { return window_; }
  WebKitWebView* view() const { return view_; }
  App& app() const { return app_; }

  void unminimize_and_focus();
  void toggle_maximize();
  void toggle_devtools();
  // Prints the page (the print dialog, or the test file).
  void print();
  // The window is going away for good (the close passed the gate).
  void destroy();

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static void on_title(GObject*, GParamSpec*, gpointer self);
  static gboolean on_permission(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static void on_page_gone(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer self);
  static void on_destroyed(GtkWidget*, gpointer self);

  bool close_requested();
  void load_page();

  App& app_;
  WindowConfig config_;
  PermissionHook permission_hook_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool devtools_open_ = false;
  PrintTarget print_target_;
};

}  // namespace scriptor::framework
