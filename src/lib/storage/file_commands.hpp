#pragma once
// The storage commands that work on paths the page names: whole-file reads and
// writes, folders, existence tests, sizes and copies.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lib/outcome.hpp"

namespace scriptor::storage {

using NamedFiles = std::vector<std::pair<std::string, std::string>>;  // [name, Base64]

Outcome<std::string> read_text_file(const std::string& path);
Outcome<std::string> read_binary_file(const std::string& path);  // Base64
Status write_text_file(const std::string& path, const std::string& contents);
Status write_binary_file(const std::string& path, const std::string& base64);
Status make_dirs(const std::string& path);
// True where the path, links followed, names a regular file; never fails.
std::vector<bool> paths_exist(const std::vector<std::string>& paths);
// Writes each file into `dir` (not created) under its safe name; the written paths. A
// name that is none ("", ".", "..") refuses the whole call before anything is written.
Outcome<std::vector<std::string>> write_files_in_dir(const std::string& dir, const NamedFiles& files);
Outcome<std::uint64_t> file_size(const std::string& path);
// Creates the parent folders of `to`, then copies in place; `to` takes the
// permission bits of `from`.
Status copy_file(const std::string& from, const std::string& to);

// Each of \ / : * ? " < > | becomes "-": names that every desktop file system takes.
std::string safe_file_name(std::string name);

}  // namespace scriptor::storage
