#pragma once
// The user's base directories, looked up anew at every call (tests and the storage
// commands change the environment between calls).
#include <optional>
#include <string>
#include <string_view>

#include "lib/outcome.hpp"

namespace scriptor::framework {

std::optional<std::string> home_dir();
// "XDG_DATA_HOME" when it is absolute, else "$HOME/.local/share".
std::optional<std::string> user_data_dir();
// The named directory ("AppData", "Home", "Download", ...) for an application id;
// "unknown directory NAME" or "unknown path" when it cannot be given.
Outcome<std::string> base_directory(std::string_view name, std::string_view identifier);

}  // namespace scriptor::framework
