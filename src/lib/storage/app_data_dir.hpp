#pragma once
// The application data directory: the user's data directory joined with the
// application identifier. Looked up anew at every call, never cached.
#include <filesystem>

#include "lib/outcome.hpp"

namespace scriptor::storage {

inline constexpr char kAppIdentifier[] = "app.scriptor.desktop";

// "unknown path" when neither XDG_DATA_HOME nor a home directory can be found.
Outcome<std::filesystem::path> app_data_dir();

// The same, created (with its parents) when missing.
Outcome<std::filesystem::path> ensure_app_data_dir();

// A folder under the application data directory, created when missing.
Outcome<std::filesystem::path> ensure_app_data_subdir(const char* name);

}  // namespace scriptor::storage
