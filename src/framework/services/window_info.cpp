// Read-only window and web-view queries, the two toggles the page may use, and printing.
#include "framework/app.hpp"
#include "framework/services/core.hpp"

namespace scriptor::framework {
namespace {

using json = nlohmann::json;
using Query = json (*)(Window& window);

ServiceHandler query(Query fn) {
  return [fn](ServiceCall& call) { call.answer(fn(call.window)); };
}

GdkWindowState state_of(Window& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.gtk()));
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

int scale(Window& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.gtk())); }

json physical_size(int width, int height, int factor) {
  return {{"width", width * factor}, {"height", height * factor}};
}

json inner_size(Window& w) {
  GtkAllocation box;
  gtk_widget_get_allocation(GTK_WIDGET(w.view()), &box);
  return physical_size(box.width, box.height, scale(w));
}

json outer_size(Window& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.gtk()));
  if (!gdk) return physical_size(0, 0, 1);
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  return physical_size(frame.width, frame.height, scale(w));
}

json outer_position(Window& w) {
  int x = 0, y = 0;
  gtk_window_get_position(w.gtk(), &x, &y);
  return {{"x", x * scale(w)}, {"y", y * scale(w)}};
}

json inner_position(Window& w) {
  int x = 0, y = 0;
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.view()))) gdk_window_get_origin(gdk, &x, &y);
  return {{"x", x * scale(w)}, {"y", y * scale(w)}};
}

json theme(Window&) {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark ? "dark" : "light";
}

}  // namespace

Plugin window_plugin() {
  return {"window",
          {{"title", query([](Window& w) { return json(gtk_window_get_title(w.gtk()) ?: ""); })},
           {"inner_size", query(inner_size)},
           {"outer_size", query(outer_size)},
           {"inner_position", query(inner_position)},
           {"outer_position", query(outer_position)},
           {"scale_factor", query([](Window& w) { return json(scale(w)); })},
           {"is_maximized", query([](Window& w) { return json(bool(gtk_window_is_maximized(w.gtk()))); })},
           {"is_minimized", query([](Window& w) { return json((state_of(w) & GDK_WINDOW_STATE_ICONIFIED) != 0); })},
           {"is_fullscreen",
            query([](Window& w) { return json((state_of(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0); })},
           {"is_focused", query([](Window& w) { return json(bool(gtk_window_is_active(w.gtk()))); })},
           {"is_visible", query([](Window& w) { return json(bool(gtk_widget_is_visible(GTK_WIDGET(w.gtk())))); })},
           {"is_decorated", query([](Window& w) { return json(bool(gtk_window_get_decorated(w.gtk()))); })},
           {"is_resizable", query([](Window& w) { return json(bool(gtk_window_get_resizable(w.gtk()))); })},
           {"is_maximizable", query([](Window& w) { return json(bool(gtk_window_get_resizable(w.gtk()))); })},
           {"is_minimizable", query([](Window&) { return json(true); })},
           {"is_closable", query([](Window& w) { return json(bool(gtk_window_get_deletable(w.gtk()))); })},
           {"is_enabled", query([](Window& w) { return json(bool(gtk_widget_is_sensitive(GTK_WIDGET(w.gtk())))); })},
           {"is_always_on_top", query([](Window&) { return json(false); })},
           {"theme", query(theme)},
           {"get_all_windows",
            [](ServiceCall& call) {
              json labels = json::array();
              for (const auto& w : call.app.windows()) labels.push_back(w->label());
              call.answer(labels);
            }},
           {"internal_toggle_maximize",
            [](ServiceCall& call) {
              call.window.toggle_maximize();
              call.answer(json(nullptr));
            }}},
          {},
          {}};
}

Plugin webview_plugin() {
  return {"webview",
          {{"print",
            [](ServiceCall& call) {
              // Answered at once: the print dialog runs its own loop and may stay open for long.
              call.window.print();
              call.answer(json(nullptr));
            }},
           {"internal_toggle_devtools",
            [](ServiceCall& call) {
              call.window.toggle_devtools();
              call.answer(json(nullptr));
            }},
           {"webview_size", query(inner_size)},
           {"webview_position", query([](Window&) { return json{{"x", 0}, {"y", 0}}; })},
           {"get_all_webviews",
            [](ServiceCall& call) {
              json views = json::array();
              for (const auto& w : call.app.windows()) views.push_back({{"label", w->label()}, {"windowLabel", w->label()}});
              call.answer(views);
            }}},
          {},
          {}};
}

}  // namespace scriptor::framework
