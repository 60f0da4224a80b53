// File choosers and message boxes for the page, and the page's alert and confirm.
#include <cstdlib>
#include <memory>

#include "framework/app.hpp"
#include "framework/services/core.hpp"
#include "framework/services/message_box.hpp"
#include "lib/storage/user_chosen_files.hpp"

namespace scriptor::framework {
namespace {

using json = nlohmann::json;

// "pdf" -> "*.[pP][dD][fF]": GTK 3 file patterns are case-sensitive.
std::string any_case_pattern(const std::string& extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void add_filters(GtkFileChooser* chooser, const json& args) {
  const auto filters = args.find("filters");
  if (filters == args.end() || !filters->is_array()) return;
  for (const auto& spec : *filters) {
    if (!spec.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, spec.value("name", std::string()).c_str());
    if (const auto exts = spec.find("extensions"); exts != spec.end() && exts->is_array())
      for (const auto& ext : *exts)
        if (ext.is_string()) gtk_file_filter_add_pattern(filter, any_case_pattern(ext.get<std::string>()).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// Starts the chooser in the folder of `defaultPath`, naming its file when it has one.
void apply_default_path(GtkFileChooser* chooser, const json& args, bool saving) {
  auto path = optional_string_arg(args, "defaultPath");
  if (!path || path->empty()) return;
  if (g_file_test(path->c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path->c_str());
    return;
  }
  gchar* folder = g_path_get_dirname(path->c_str());
  gchar* name = g_path_get_basename(path->c_str());
  if (g_file_test(folder, G_FILE_TEST_IS_DIR) && g_path_is_absolute(folder))
    gtk_file_chooser_set_current_folder(chooser, folder);
  if (saving) gtk_file_chooser_set_current_name(chooser, name);
  else if (g_file_test(path->c_str(), G_FILE_TEST_EXISTS)) gtk_file_chooser_set_filename(chooser, path->c_str());
  g_free(folder);
  g_free(name);
}

struct ChooserJob {
  std::shared_ptr<Resolver> resolver;
  bool multiple = false;
};

json chosen(GtkFileChooser* chooser, bool multiple) {
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  json paths = json::array();
  for (GSList* item = files; item; item = item->next) {
    paths.push_back(static_cast<char*>(item->data));
    storage::user_chosen_files().remember(static_cast<char*>(item->data));
  }
  g_slist_free_full(files, g_free);
  if (multiple) return paths;
  return paths.empty() ? json(nullptr) : paths.front();
}

void run_chooser(ServiceCall& call, GtkFileChooserAction action, bool saving) {
  const json& args = call.args();
  auto title = optional_string_arg(args, "title");
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title ? title->c_str() : nullptr, call.window.gtk(),
                                                              action, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  auto* job = new ChooserJob{call.invocation.resolver, !saving && bool_arg(args, "multiple", false)};
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), job->multiple);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  add_filters(GTK_FILE_CHOOSER(chooser), args);
  apply_default_path(GTK_FILE_CHOOSER(chooser), args, saving);
  g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     std::unique_ptr<ChooserJob> job(static_cast<ChooserJob*>(data));
                     job->resolver->resolve(response == GTK_RESPONSE_ACCEPT
                                                ? chosen(GTK_FILE_CHOOSER(dialog), job->multiple)
                                                : json(nullptr));
                     g_object_unref(dialog);
                   }),
                   job);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

std::string window_title(Window& window) {
  const gchar* title = gtk_window_get_title(window.gtk());
  return title ? title : "";
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto& window = *static_cast<Window*>(data);
  MessageBox box;
  box.title = window_title(window);
  box.message = webkit_script_dialog_get_message(dialog);
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      show_message_box(window.gtk(), box, [](bool) {});  // the page goes on at once
      return TRUE;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      box.type = GTK_MESSAGE_QUESTION;
      box.cancel_label = stock_cancel_label();
      webkit_script_dialog_ref(dialog);
      show_message_box(window.gtk(), box, [dialog](bool ok) {
        webkit_script_dialog_confirm_set_confirmed(dialog, ok);
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
      });
      return TRUE;
    default:
      return FALSE;  // prompt and before-unload keep the web view's own dialogs
  }
}

// Test runs only: the file every open dialog answers with, since a test cannot reach the
// desktop's own chooser.
const char* test_open_answer(const App& app) {
  const char* path = app.automation() ? std::getenv("SCRIPTOR_TEST_OPEN_DIALOG") : nullptr;
  return path && *path ? path : nullptr;
}

}  // namespace

Plugin dialog_plugin() {
  return {"dialog",
          {{"open",
            [](ServiceCall& call) {
              if (const char* path = test_open_answer(call.app)) {
                return call.answer(bool_arg(call.args(), "multiple", false) ? json::array({path}) : json(path));
              }
              const bool directory = bool_arg(call.args(), "directory", false);
              run_chooser(call, directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, false);
            }},
           {"save", [](ServiceCall& call) { run_chooser(call, GTK_FILE_CHOOSER_ACTION_SAVE, true); }},
           {"message",
            [](ServiceCall& call) {
              auto message = string_arg(call.args(), "message");
              if (!message) return call.answer(message.failure());
              MessageBox box;
              box.title = optional_string_arg(call.args(), "title").value_or(window_title(call.window));
              box.message = message.value();
              box.type = message_type(optional_string_arg(call.args(), "kind").value_or(""));
              box.ok_label = optional_string_arg(call.args(), "okLabel").value_or(stock_ok_label());
              box.cancel_label = optional_string_arg(call.args(), "cancelLabel").value_or("");
              show_message_box(call.window.gtk(), box,
                               [resolver = call.invocation.resolver](bool ok) { resolver->resolve(ok); });
            }}},
          {},
          [](App& app, Window& window) {
            // Under WebDriver the session itself answers the page's dialogs.
            if (!app.automation()) g_signal_connect(window.view(), "script-dialog", G_CALLBACK(on_script_dialog), &window);
          }};
}

}  // namespace scriptor::framework
