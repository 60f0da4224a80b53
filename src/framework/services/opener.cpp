// Opening URLs and revealing files with the desktop's own handlers.
#include <gio/gio.h>

#include <memory>

#include "framework/app.hpp"
#include "framework/services/core.hpp"
#include "framework/services/opener.hpp"

namespace scriptor::framework {
namespace {

using json = nlohmann::json;

std::string take_error(GError* error) {
  std::string message = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return message;
}

// The desktop reports success for a link of a scheme no application takes, and nothing opens:
// asked first, so the caller learns it and can take another road (WhatsApp's web link).
bool has_handler(const std::string& url) {
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  if (!scheme) return false;
  GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme);
  g_free(scheme);
  if (!handler) return false;
  g_object_unref(handler);
  return true;
}

Status show_uri(GtkWindow* window, const std::string& url) {
  if (!has_handler(url)) return fail("no application opens this link: " + url.substr(0, url.find(':') + 1));
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(window, url.c_str(), GDK_CURRENT_TIME, &error)) return fail(take_error(error));
  return success();
}

Outcome<json> open_folder_of(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GFile* parent = g_file_get_parent(file);
  gchar* uri = g_file_get_uri(parent ? parent : file);
  GError* error = nullptr;
  const gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  g_free(uri);
  if (parent) g_object_unref(parent);
  g_object_unref(file);
  if (!ok) return fail(take_error(error));
  return json(nullptr);
}

struct RevealJob {
  std::shared_ptr<Resolver> resolver;
  std::string path;
};

// The desktop's file manager selects the item; without one, its folder is opened.
void reveal(ServiceCall& call) {
  auto path = string_arg(call.args(), "path");
  if (!path) return call.answer(path.failure());
  if (!g_file_test(path.value().c_str(), G_FILE_TEST_EXISTS)) return call.answer(fail("path does not exist: " + path.value()));
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return call.answer(open_folder_of(path.value()));
  }
  GFile* file = g_file_new_for_path(path.value().c_str());
  gchar* uri = g_file_get_uri(file);
  g_object_unref(file);
  const gchar* uris[] = {uri, nullptr};
  g_dbus_connection_call(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<RevealJob> job(static_cast<RevealJob*>(data));
        GError* failure = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure);
        if (reply) {
          g_variant_unref(reply);
          job->resolver->resolve(nullptr);
          return;
        }
        g_clear_error(&failure);
        auto opened = open_folder_of(job->path);
        if (opened) job->resolver->resolve(nullptr);
        else job->resolver->reject(opened.error());
      },
      new RevealJob{call.invocation.resolver, path.value()});
  g_free(uri);
  g_object_unref(bus);
}

}  // namespace

Status open_with_desktop(Window& window, const std::string& url) {
  const App& app = window.app();
  if (Status allowed = check_service_call(app.config().permissions, window.label(), "opener:open_url", {{"url", url}});
      !allowed)
    return allowed;
  return show_uri(window.gtk(), url);
}

Plugin opener_plugin() {
  return {"opener",
          {{"open_url",
            [](ServiceCall& call) {
              auto url = string_arg(call.args(), "url");  // the permission gate has checked its scope
              if (!url) return call.answer(url.failure());
              Status shown = show_uri(call.window.gtk(), url.value());
              if (!shown) return call.answer(shown.failure());
              call.answer(json(nullptr));
            }},
           {"reveal_item_in_dir", reveal}},
          {"/link_opener.js"},
          {}};
}

}  // namespace scriptor::framework
