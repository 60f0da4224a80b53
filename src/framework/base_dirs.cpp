/*
 * Maps a directory name to a path through a table of functions rather than stored paths, so a
 * lookup runs only when its name is asked for. Application folders are made by adding the
 * identifier to a user-wide base. A base that is missing travels through as an empty optional and
 * becomes an error only in base_directory.
 */
#include "framework/base_dirs.hpp"

#include <glib.h>

#include <utility>

namespace scriptor::framework {
namespace {

std::optional<std::string> config_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }
std::optional<std::string> cache_dir() { return xdg_dir("XDG_CACHE_HOME", ".cache"); }

std::optional<std::string> special_dir(GUserDirectory which) {
  // GLib owns the returned string, so it is copied and not freed. Null means that the user has no
  // such folder configured.
  const char* dir = g_get_user_special_dir(which);
  if (dir) return std::string(dir);
  return std::nullopt;
}

// Passing an empty base through lets calls nest without checks: base "/d" with id "app" and then
// "logs" gives "/d/app/logs", and a missing "/d" gives nothing.
std::optional<std::string> joined(std::optional<std::string> base, std::string_view tail) {
  if (!base) return std::nullopt;
  return *base + "/" + std::string(tail);
}

}  // namespace

Outcome<std::string> base_directory(std::string_view name, std::string_view identifier) {
  using Lookup = std::optional<std::string> (*)(std::string_view id);
  // Lambdas without captures convert to plain function pointers, so rows share one signature even
  // where the id is ignored. Data and LocalData give the same folder, as do AppData and
  // AppLocalData.
  static const std::pair<std::string_view, Lookup> kDirectories[] = {
      {"Home", [](std::string_view) { return home_dir(); }},
      {"Data", [](std::string_view) { return user_data_dir(); }},
      {"LocalData", [](std::string_view) { return user_data_dir(); }},
      {"Config", [](std::string_view) { return config_dir(); }},
      {"Cache", [](std::string_view) { return cache_dir(); }},
      {"AppData", [](std::string_view id) { return joined(user_data_dir(), id); }},
      {"AppLocalData", [](std::string_view id) { return joined(user_data_dir(), id); }},
      {"AppConfig", [](std::string_view id) { return joined(config_dir(), id); }},
      {"AppCache", [](std::string_view id) { return joined(cache_dir(), id); }},
      {"AppLog", [](std::string_view id) { return joined(joined(user_data_dir(), id), "logs"); }},
      {"Font", [](std::string_view) { return joined(user_data_dir(), "fonts"); }},
      {"Runtime", [](std::string_view) { return absolute_env("XDG_RUNTIME_DIR"); }},
      {"Temp", [](std::string_view) { return std::optional<std::string>(g_get_tmp_dir()); }},
      {"Desktop", [](std::string_view) { return special_dir(G_USER_DIRECTORY_DESKTOP); }},
      {"Document", [](std::string_view) { return special_dir(G_USER_DIRECTORY_DOCUMENTS); }},
      {"Download", [](std::string_view) { return special_dir(G_USER_DIRECTORY_DOWNLOAD); }},
      {"Audio", [](std::string_view) { return special_dir(G_USER_DIRECTORY_MUSIC); }},
      {"Picture", [](std::string_view) { return special_dir(G_USER_DIRECTORY_PICTURES); }},
      {"Video", [](std::string_view) { return special_dir(G_USER_DIRECTORY_VIDEOS); }},
      {"Public", [](std::string_view) { return special_dir(G_USER_DIRECTORY_PUBLIC_SHARE); }},
      {"Template", [](std::string_view) { return special_dir(G_USER_DIRECTORY_TEMPLATES); }},
  };
  for (const auto& [known, lookup] : kDirectories) {
    // Names are compared exactly, case included, so "home" ends as an unknown directory.
    if (known != name) continue;
    if (auto dir = lookup(identifier)) return *dir;
    // A known name whose folder cannot be determined stops here, which keeps this failure distinct
    // from a misspelt name.
    return fail("unknown path");
  }
  return fail("unknown directory " + std::string(name));
}

}  // namespace scriptor::framework
