#pragma once
// The user's base directories, looked up anew at every call (tests and the storage
// commands change the environment between calls).
#include <optional>
#include <string>
#include <string_view>

#include "framework/user_dirs.hpp"
#include "lib/outcome.hpp"

namespace scriptor::framework {

// The named directory ("AppData", "Home", "Download", ...) for an application id;
// "unknown directory NAME" or "unknown path" when it cannot be given.
Outcome<std::string> base_directory(std::string_view name, std::string_view identifier);

}  // namespace scriptor::framework
