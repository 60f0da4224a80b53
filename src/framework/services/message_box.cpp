#include "framework/services/message_box.hpp"

namespace scriptor::framework {

std::string stock_ok_label() { return g_dgettext("gtk30", "_OK"); }
std::string stock_cancel_label() { return g_dgettext("gtk30", "_Cancel"); }

void show_message_box(GtkWindow* parent, const MessageBox& box, std::function<void(bool ok)> done) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             box.type, GTK_BUTTONS_NONE, "%s", box.message.c_str());
  if (!box.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), box.title.c_str());
  if (!box.cancel_label.empty()) gtk_dialog_add_button(GTK_DIALOG(dialog), box.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), box.ok_label.c_str(), GTK_RESPONSE_OK);
  const bool ok_default = box.ok_is_default || box.cancel_label.empty();
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), ok_default ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
  auto* callback = new std::function<void(bool)>(std::move(done));
  g_signal_connect_data(
      dialog, "response",
      G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
        auto* finish = static_cast<std::function<void(bool)>*>(data);
        auto answer = std::move(*finish);
        *finish = nullptr;  // a second response (destroying the dialog) is ignored
        gtk_widget_destroy(GTK_WIDGET(self));
        if (answer) answer(response == GTK_RESPONSE_OK);
      }),
      callback, [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
      GConnectFlags(0));
  gtk_widget_show(dialog);
}

}  // namespace scriptor::framework
