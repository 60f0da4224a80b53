#pragma once
// Failure texts of file operations, in the form the page shows them.
#include <filesystem>

#include "lib/outcome.hpp"

namespace scriptor::storage {

// "<system description> (os error N)".
Failure os_failure(int code);
// The same for the current errno.
Failure last_os_failure();

// The system calls would silently cut such a path short.
inline constexpr char kNulInPath[] = "file name contained an unexpected NUL byte";
bool has_nul(const std::filesystem::path& path);

}  // namespace scriptor::storage
