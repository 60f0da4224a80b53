#include "framework/user_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace scriptor::framework {

std::optional<std::string> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value && value[0] == '/') return std::string(value);
  return std::nullopt;
}

std::optional<std::string> xdg_dir(const char* variable, const char* under_home) {
  if (auto value = absolute_env(variable)) return value;
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home + "/" + under_home;
}

std::optional<std::string> home_dir() {
  if (const char* home = std::getenv("HOME"); home && home[0]) return std::string(home);
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return std::string(found->pw_dir);
  return std::nullopt;
}

std::optional<std::string> user_data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }

}  // namespace scriptor::framework
