#pragma once
// Printing the page: the job is named after the document title and laid out on the paper of
// the pages the page shows, so a B5 thesis does not print on A4.
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace scriptor::framework {

struct PrintTarget {
  // Set: print straight into this PDF file without a dialog (tests only).
  std::optional<std::string> pdf_file;
};

// Answers the page's window.print(). The engine drops that call while the view is controlled
// by automation, so tests reach the same job through print_view.
void connect_printing(WebKitWebView* view, PrintTarget target);

// Starts a print job for the view as window.print() would, for the page that asks the shell.
void print_view(WebKitWebView* view, const PrintTarget& target);

}  // namespace scriptor::framework
