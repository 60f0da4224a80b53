/*
 * Handles paths as text, without asking whether they exist. normalize_path does the central work:
 * join_paths and resolve_path first build one long text and leave its cleaning to it. The
 * functions that take a path apart drop trailing slashes first, so `/a/b/` and `/a/b` give the
 * same answers.
 */
#include "framework/path_text.hpp"

#include <unistd.h>

#include <memory>

namespace scriptor::framework {
namespace {

// Stops at one character, so the root stays `/`.
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// getcwd allocates the buffer itself when given null, hence the free; on failure the root stands
// in.
std::string current_dir() {
  std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
  return cwd ? std::string(cwd.get()) : std::string("/");
}

}  // namespace

std::string normalize_path(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  const bool trailing = path.back() == '/';
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    std::string_view part = path.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A `..` removes the part before it. With nothing to remove, it is kept in a relative path
      // and dropped at the root: `a/../../b` gives `../b`, `/../b` gives `/b`.
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back(part);
      continue;
    }
    parts.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  if (out.empty()) return absolute ? "/" : ".";
  // A trailing slash survives: `/a/./b/../c/` becomes `/a/c/`.
  if (trailing && out != "/") out += '/';
  return out;
}

std::string join_paths(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize_path(joined);
}

std::string resolve_path(const std::vector<std::string>& parts) {
  std::string resolved;
  // Goes from right to left and stops at the first absolute result, so `/a`, `/c`, `d` gives
  // `/c/d` and `/a` is not reached.
  for (auto it = parts.rbegin(); it != parts.rend() && !is_absolute_path(resolved); ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
  }
  if (!is_absolute_path(resolved)) resolved = current_dir() + "/" + resolved;
  return std::string(without_trailing_slashes(normalize_path(resolved)));
}

std::string dirname_of(std::string_view path) {
  path = without_trailing_slashes(path);
  if (path.empty()) return ".";
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // A slash at position 0 is the directory itself: `/a` gives `/`, not an empty text.
  std::string_view dir = without_trailing_slashes(path.substr(0, slash == 0 ? 1 : slash));
  return std::string(dir);
}

std::string basename_of(std::string_view path, std::string_view strip_ext) {
  path = without_trailing_slashes(path);
  if (path == "/") return "";
  size_t slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A name that equals the extension is kept whole, so stripping cannot leave it empty.
  if (!strip_ext.empty() && base.size() > strip_ext.size() && base.ends_with(strip_ext))
    base.remove_suffix(strip_ext.size());
  return std::string(base);
}

std::string extname_of(std::string_view path) {
  std::string base = basename_of(path);
  size_t dot = base.rfind('.');
  // A leading dot marks a hidden file, not an extension: `.profile` gives nothing, `a.tar.gz`
  // gives `.gz`.
  if (dot == std::string::npos || dot == 0) return "";
  return base.substr(dot);
}

}  // namespace scriptor::framework
