#include "pdfprint/print_to_pdf.hpp"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace scriptor::pdfprint {

std::filesystem::path temporary_pdf_path() {
  // An empty TMPDIR would make the path relative: the file removed would be one in the
  // working folder.
  const char* dir = std::getenv("TMPDIR");
  const std::filesystem::path base = dir && *dir ? dir : "/tmp";
  return base / ("scriptor-" + std::to_string(::getpid()) + ".pdf");
}

Outcome<std::string> print_to_pdf(double /*width_pt*/, double /*height_pt*/) {
  std::error_code ignored;  // usually there is no stale file
  std::filesystem::remove(temporary_pdf_path(), ignored);
  return fail("unsupported");
}

}  // namespace scriptor::pdfprint
