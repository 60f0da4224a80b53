#pragma once
// POSIX path texts handled the way the page's path helpers expect (purely textual;
// only `resolve_path` looks at the working directory).
#include <string>
#include <string_view>
#include <vector>

namespace scriptor::framework {

std::string normalize_path(std::string_view path);
std::string join_paths(const std::vector<std::string>& parts);
std::string resolve_path(const std::vector<std::string>& parts);
std::string dirname_of(std::string_view path);
std::string basename_of(std::string_view path, std::string_view strip_ext = {});
std::string extname_of(std::string_view path);
inline bool is_absolute_path(std::string_view path) { return !path.empty() && path.front() == '/'; }

}  // namespace scriptor::framework
