#include "framework/app.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "framework/asset_scheme.hpp"
#include "framework/invoke_key.hpp"
#include "framework/main_thread.hpp"
#include "framework/painting.hpp"
#include "framework/permissions.hpp"
#include "framework/spell_languages.hpp"
#include "framework/services/core.hpp"

namespace scriptor::embedded {
extern const scriptor::framework::EmbeddedBundle page_scripts;
}

namespace scriptor::framework {
namespace {

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "error while running the application: %s\n", message.c_str());
  std::exit(101);
}

// A JavaScript literal for any text (JSON strings are valid JavaScript).
std::string js_string(const std::string& text) { return nlohmann::json(text).dump(); }

}  // namespace

AppBuilder::AppBuilder() : key_(make_invoke_key()) {}

AppBuilder& AppBuilder::single_instance(SecondInstanceHook hook) {
  second_instance_ = std::move(hook);
  return *this;
}
AppBuilder& AppBuilder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}
AppBuilder& AppBuilder::invoke_handler(CommandDispatcher dispatcher) {
  dispatcher_ = dispatcher;
  return *this;
}
AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
AppBuilder& AppBuilder::on_window_event(WindowEventHook hook) {
  window_event_ = std::move(hook);
  return *this;
}
AppBuilder& AppBuilder::automation(bool enabled) {
  automation_ = enabled;
  return *this;
}

std::unique_ptr<App> AppBuilder::build(AppConfig config) {
  return std::unique_ptr<App>(new App(std::move(*this), std::move(config)));
}

App::App(AppBuilder&& builder, AppConfig config)
    : config_(std::move(config)),
      key_(std::move(builder.key_)),
      second_instance_(std::move(builder.second_instance_)),
      dispatcher_(builder.dispatcher_),
      setup_(std::move(builder.setup_)),
      window_event_(std::move(builder.window_event_)),
      automation_(builder.automation_) {
  plugins_ = core_plugins();
  for (auto& plugin : builder.plugins_) plugins_.push_back(std::move(plugin));
  for (const auto& plugin : plugins_)
    for (const auto& [command, handler] : plugin.commands) services_[plugin.family + ":" + command] = handler;
  application_ = gtk_application_new(config_.identity.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(application_, "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(application_, "command-line", G_CALLBACK(on_command_line), this);
}

App::~App() {
  quitting_ = true;
  windows_.clear();
  if (context_) g_object_unref(context_);
  g_object_unref(application_);
}

int App::run(int argc, char** argv, RunEventHook on_run_event) {
  run_event_ = std::move(on_run_event);
  const int status = g_application_run(G_APPLICATION(application_), argc, argv);
  return set_up_ ? exit_code_ : status;
}

void App::on_startup(GApplication*, gpointer self) {
  auto& app = *static_cast<App*>(self);
  // Only the primary instance gets here: a second launch hands over and ends without
  // ever starting a web process.
  g_application_hold(G_APPLICATION(app.application_));
  app.create_web_context();
  g_unix_signal_add(SIGINT, on_signal, self);
  g_unix_signal_add(SIGTERM, on_signal, self);
}

void App::create_web_context() {
  choose_painting();
  context_ = webkit_web_context_new();
  register_asset_schemes(*this);
  enable_spell_checking();
  if (automation_) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
}

// The web view checks the spelling of editable text (the editor asks for it in the "native" mode)
// with the system's dictionaries, in the desktop's languages.
void App::enable_spell_checking() {
  const std::vector<std::string> languages = desktop_spell_checking_languages();
  if (languages.empty()) return;
  std::vector<const gchar*> list;
  for (const auto& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(context_, TRUE);
  webkit_web_context_set_spell_checking_languages(context_, list.data());
}

int App::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer self) {
  auto& app = *static_cast<App*>(self);
  if (g_application_command_line_get_is_remote(command_line)) {
    gint argc = 0;
    gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);
    const gchar* cwd = g_application_command_line_get_cwd(command_line);
    if (app.second_instance_) app.second_instance_(app, args, cwd ? cwd : "");
    return 0;
  }
  if (!app.set_up_) {
    app.set_up_ = true;
    if (app.setup_) {
      Status status = app.setup_(app);
      if (!status) fatal(status.error());
    }
  }
  return 0;
}

gboolean App::on_signal(gpointer self) {
  static_cast<App*>(self)->request_exit(std::nullopt);
  return G_SOURCE_CONTINUE;
}

void App::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto& app = *static_cast<App*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app.config_.identity.product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), self);
}

WebKitWebView* App::on_automation_view(WebKitAutomationSession*, gpointer self) {
  auto& app = *static_cast<App*>(self);
  return app.windows_.empty() ? nullptr : app.windows_.front()->view();
}

Outcome<Window*> App::create_window(WindowBuilder builder) {
  if (!context_) return fail("the web context exists only in the primary instance");
  if (window(builder.config.label)) return fail("a window labelled " + builder.config.label + " already exists");
  windows_.push_back(std::make_unique<Window>(*this, std::move(builder)));
  Window& created = *windows_.back();
  gtk_application_add_window(application_, created.gtk());
  for (const auto& plugin : plugins_)
    if (plugin.on_window_created) plugin.on_window_created(*this, created);
  return &created;
}

Window* App::window(std::string_view label) const {
  for (const auto& candidate : windows_)
    if (candidate->label() == label) return candidate.get();
  return nullptr;
}

void App::emit(const std::string& event, const nlohmann::json& payload) { emit(event, payload, nullptr); }

void App::emit(const std::string& event, const nlohmann::json& payload, std::function<void()> taken) {
  // Evaluates to the number of listeners that received the event.
  std::string script = "window.__SCRIPTOR__?window.__SCRIPTOR__.__emit(" + js_string(event) + "," +
                       payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "):0";
  run_on_main([this, script = std::move(script), taken = std::move(taken)] {
    for (const auto& target : windows_) {
      if (!taken) {
        webkit_web_view_evaluate_javascript(target->view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
        continue;
      }
      webkit_web_view_evaluate_javascript(
          target->view(), script.c_str(), -1, nullptr, nullptr, nullptr,
          +[](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void()>> on_taken(static_cast<std::function<void()>*>(data));
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            if (!value) return;
            const bool received = jsc_value_is_number(value) && jsc_value_to_int32(value) > 0;
            g_object_unref(value);
            if (received) (*on_taken)();
          },
          new std::function<void()>(taken));
    }
  });
}

void App::request_exit(std::optional<int> code) {
  RunEvent event{RunEvent::Kind::ExitRequested, code};
  if (run_event_) run_event_(*this, event);
  if (event.exit_prevented) return;
  exit_code_ = code.value_or(0);
  quitting_ = true;
  g_application_quit(G_APPLICATION(application_));
}

bool App::window_close_requested(Window& target) {
  WindowEvent event{WindowEvent::Kind::CloseRequested};
  if (window_event_) window_event_(target, event);
  return !event.close_prevented;
}

void App::window_destroyed(Window& target) {
  std::erase_if(windows_, [&](const std::unique_ptr<Window>& w) { return w.get() == &target; });
  if (windows_.empty() && !quitting_) request_exit(std::nullopt);
}

void App::route(Window& target, Invocation& invocation) {
  const std::string& name = invocation.name;
  if (name.find(':') == std::string::npos) {
    if (!dispatcher_ || !dispatcher_(invocation)) invocation.resolver->reject("Command " + name + " not found");
    return;
  }
  if (Status allowed = check_service_call(config_.permissions, target.label(), name, invocation.args); !allowed) {
    invocation.resolver->reject(allowed.error());
    return;
  }
  const auto service = services_.find(name);
  if (service == services_.end()) {
    invocation.resolver->reject(name + " is not supported on this platform");
    return;
  }
  ServiceCall call{*this, target, invocation};
  service->second(call);
}

std::string App::page_library_source() const {
  return embedded::page_scripts.text("/page_library.js") + "(" + js_string(key_) + ");";
}

std::vector<std::string> App::page_scripts() const {
  std::vector<std::string> sources{page_library_source()};
  for (const auto& plugin : plugins_)
    for (const auto& path : plugin.page_scripts) sources.push_back(embedded::page_scripts.text(path));
  return sources;
}

}  // namespace scriptor::framework
