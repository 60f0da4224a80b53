#pragma once
// A desktop message box, answered through a callback (the main loop keeps running).
#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace scriptor::framework {

// GTK's own "OK" and "Cancel", in the desktop's language (with their mnemonics).
std::string stock_ok_label();
std::string stock_cancel_label();

struct MessageBox {
  std::string title;
  std::string message;  // plain text, never markup
  GtkMessageType type = GTK_MESSAGE_INFO;
  std::string ok_label = stock_ok_label();
  std::string cancel_label;  // empty: no Cancel button
  bool ok_is_default = true;  // false where OK cannot be undone: Enter then keeps the safe choice
};

void show_message_box(GtkWindow* parent, const MessageBox& box, std::function<void(bool ok)> done);

}  // namespace scriptor::framework
