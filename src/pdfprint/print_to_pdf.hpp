#pragma once
// The print-to-PDF command: printing the calling view straight into a PDF of a given
// page size. This shell does not print a view into memory, so the command answers
// "unsupported" and the page takes its two-step road (print dialog, then conversion).
#include <filesystem>
#include <string>

#include "lib/outcome.hpp"

namespace scriptor::pdfprint {

// The temporary file of this process's print: "scriptor-<pid>.pdf" in TMPDIR, or in
// /tmp when TMPDIR is unset or empty.
std::filesystem::path temporary_pdf_path();

// Removes a file left at the temporary path by an earlier print, then answers.
Outcome<std::string> print_to_pdf(double width_pt, double height_pt);

}  // namespace scriptor::pdfprint
