#pragma once
// The user's home and data directories from the environment alone, without GLib, so the
// storage helpers link into libraries that have no GTK.
#include <optional>
#include <string>

namespace scriptor::framework {

std::optional<std::string> home_dir();
// The variable's value when it is an absolute path.
std::optional<std::string> absolute_env(const char* name);
// An XDG base directory: the variable when absolute, else the fallback under home.
std::optional<std::string> xdg_dir(const char* variable, const char* under_home);
// "XDG_DATA_HOME" when it is absolute, else "$HOME/.local/share".
std::optional<std::string> user_data_dir();

}  // namespace scriptor::framework
