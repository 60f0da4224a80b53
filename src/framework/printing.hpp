#pragma once
// The page's print requests (window.print()): the job is named after the document title and
// laid out on the paper of the pages the page shows, so a B5 thesis does not print on A4.
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace scriptor::framework {

struct PrintTarget {
  // Set: print straight into this PDF file without a dialog (tests only).
  std::optional<std::string> pdf_file;
};

void connect_printing(WebKitWebView* view, PrintTarget target);

}  // namespace scriptor::framework
