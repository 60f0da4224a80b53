#pragma once
// The application: single instance, web context, windows, the page bridge and the one
// exit gate through which every way of ending passes.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/config.hpp"
#include "framework/invocation.hpp"
#include "framework/service.hpp"
#include "framework/window.hpp"
#include "lib/outcome.hpp"

namespace scriptor::framework {

// Largest signed 32-bit number: an exit request with this code is a restart request.
inline constexpr int kRestartExitCode = 2147483647;

struct WindowEvent {
  enum class Kind { CloseRequested };
  Kind kind;
  bool close_prevented = false;
  void prevent_close() { close_prevented = true; }
};

struct RunEvent {
  enum class Kind { ExitRequested };
  Kind kind;
  std::optional<int> code;
  bool exit_prevented = false;
  void prevent_exit() { exit_prevented = true; }
};

using SecondInstanceHook =
    std::function<void(App& app, const std::vector<std::string>& argv, const std::string& cwd)>;
using SetupHook = std::function<Status(App& app)>;
using WindowEventHook = std::function<void(Window& window, WindowEvent& event)>;
using RunEventHook = std::function<void(App& app, RunEvent& event)>;

class AppBuilder {
 public:
  AppBuilder();  // makes the per-launch invoke key; a missing random source is fatal

  AppBuilder& single_instance(SecondInstanceHook hook);
  AppBuilder& plugin(Plugin plugin);
  AppBuilder& invoke_handler(CommandDispatcher dispatcher);
  AppBuilder& setup(SetupHook hook);
  AppBuilder& on_window_event(WindowEventHook hook);
  // WebDriver sessions may drive the main window; script dialogs are left to WebKit.
  AppBuilder& automation(bool enabled);

  std::unique_ptr<App> build(AppConfig config);

 private:
  friend class App;
  std::string key_;
  SecondInstanceHook second_instance_;
  std::vector<Plugin> plugins_;
  CommandDispatcher dispatcher_ = nullptr;
  SetupHook setup_;
  WindowEventHook window_event_;
  bool automation_ = false;
};

class App {
 public:
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the event loop (or hands the arguments to the running instance) and answers
  // the process exit status.
  int run(int argc, char** argv, RunEventHook on_run_event);

  const AppConfig& config() const { return config_; }
  bool automation() const { return automation_; }
  const std::string& invoke_key() const { return key_; }
  WebKitWebContext* web_context() const { return context_; }

  Outcome<Window*> create_window(WindowBuilder builder);
  Window* window(std::string_view label) const;
  const std::vector<std::unique_ptr<Window>>& windows() const { return windows_; }

  // Delivers an event to every page. Safe from any thread; emitted on the main loop.
  void emit(const std::string& event, const nlohmann::json& payload);
  // Likewise; `taken` runs on the main loop for each page where a listener received it
  // (never for a page that is busy, gone, or listens to nothing).
  void emit(const std::string& event, const nlohmann::json& payload, std::function<void()> taken);

  // The exit gate: asks the run-event hook, then ends the loop unless it was prevented.
  void request_exit(std::optional<int> code);

  // Framework plumbing used by windows and the page bridge.
  void route(Window& window, Invocation& invocation);
  bool window_close_requested(Window& window);
  void window_destroyed(Window& window);
  std::string page_library_source() const;
  std::vector<std::string> page_scripts() const;
  const std::vector<Plugin>& plugins() const { return plugins_; }

 private:
  friend class AppBuilder;
  App(AppBuilder&& builder, AppConfig config);

  static void on_startup(GApplication*, gpointer self);
  static int on_command_line(GApplication*, GApplicationCommandLine*, gpointer self);
  static gboolean on_signal(gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer self);
  static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer self);

  void create_web_context();
  void enable_spell_checking();

  AppConfig config_;
  std::string key_;
  SecondInstanceHook second_instance_;
  std::vector<Plugin> plugins_;
  std::map<std::string, ServiceHandler, std::less<>> services_;
  CommandDispatcher dispatcher_;
  SetupHook setup_;
  WindowEventHook window_event_;
  RunEventHook run_event_;
  bool automation_;

  GtkApplication* application_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::vector<std::unique_ptr<Window>> windows_;
  bool set_up_ = false;
  bool quitting_ = false;
  int exit_code_ = 0;
};

}  // namespace scriptor::framework
