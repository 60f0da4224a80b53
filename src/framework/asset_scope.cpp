/*
 * Decides whether a local path may be served. The request is canonicalised first, then compared
 * with each configured pattern, whose variable and leading folder are expanded during the same
 * call, so links are resolved on both sides. The first match ends the search. Callers should open
 * the returned canonical path, since that is the one that was checked.
 */
#include "framework/asset_scope.hpp"

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "framework/base_dirs.hpp"

namespace scriptor::framework {
namespace {

constexpr std::pair<std::string_view, std::string_view> kVariables[] = {
    {"$APPLOCALDATA", "AppLocalData"}, {"$APPDATA", "AppData"}, {"$APPCACHE", "AppCache"},
    {"$APPCONFIG", "AppConfig"},       {"$HOME", "Home"},       {"$TEMP", "Temp"},
};

std::optional<std::string> canonical(const std::string& path) {
  // realpath allocates the result with malloc, hence free, and returns null when a component does
  // not exist.
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

// The pattern with its variable replaced and its literal leading folder canonicalised,
// so that a linked data folder still matches its canonical files.
std::optional<std::string> expand(const std::string& pattern, std::string_view identifier) {
  std::string expanded = pattern;
  for (const auto& [variable, directory] : kVariables) {
    if (!expanded.starts_with(variable)) continue;
    auto base = base_directory(directory, identifier);
    if (!base) return std::nullopt;
    expanded = base.value() + expanded.substr(variable.size());
    break;
  }
  if (expanded.empty() || expanded.front() != '/') return std::nullopt;
  size_t glob = expanded.find('*');
  size_t cut = expanded.rfind('/', glob == std::string::npos ? expanded.size() : glob);
  if (cut == 0 || cut == std::string::npos) return expanded;
  if (auto real = canonical(expanded.substr(0, cut))) return *real + expanded.substr(cut);
  return expanded;
}

}  // namespace

bool path_glob_match(std::string_view pattern, std::string_view path) {
  if (pattern.empty()) return path.empty();
  // "**" has to be tested before "*", or it would be taken as two single stars that stop at a
  // slash.
  if (pattern.starts_with("**")) {
    for (size_t skip = 0; skip <= path.size(); ++skip)
      if (path_glob_match(pattern.substr(2), path.substr(skip))) return true;
    return false;
  }
  if (pattern.front() == '*') {
    for (size_t skip = 0; skip <= path.size(); ++skip) {
      if (path_glob_match(pattern.substr(1), path.substr(skip))) return true;
      if (skip < path.size() && path[skip] == '/') break;
    }
    return false;
  }
  return !path.empty() && pattern.front() == path.front() && path_glob_match(pattern.substr(1), path.substr(1));
}

AssetScope::AssetScope(std::vector<std::string> patterns, std::string identifier)
    : patterns_(std::move(patterns)), identifier_(std::move(identifier)) {}

Outcome<std::string> AssetScope::resolve(std::string_view path) const {
  const std::string requested(path);
  // realpath would stop at an embedded NUL and resolve a shorter path than the one requested.
  if (requested.empty() || requested.front() != '/' || requested.find('\0') != std::string::npos)
    return fail("asset path must be absolute");
  auto real = canonical(requested);
  if (!real) return fail("asset not found: " + requested);
  for (const auto& pattern : patterns_) {
    auto expanded = expand(pattern, identifier_);
    if (expanded && path_glob_match(*expanded, *real)) return *real;
  }
  return fail("asset path not allowed by the asset scope: " + requested);
}

}  // namespace scriptor::framework
