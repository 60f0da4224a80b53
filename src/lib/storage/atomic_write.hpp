#pragma once
// The one way every stored file is written: the bytes go to a hidden sibling of the real
// file (links followed), which then replaces it in one rename. A failure leaves the
// previous file untouched; a sibling left behind by a failure or a kill is removed by the
// next write to the same file.
#include <filesystem>
#include <string_view>

#include "lib/outcome.hpp"

namespace scriptor::storage {

// A file that is replaced keeps its mode and, where the system allows, its owner and
// group; a new file gets the mode below.
enum class FileAccess {
  standard,    // 0666 less the umask, like any new file
  owner_only,  // 0600 from the first byte on: the file holds secrets; a replaced file's
               // mode is kept only for the owner's own bits
};

// "", "." and ".." name a folder, not a file a write could replace.
bool is_file_name(std::string_view name);
inline constexpr char kNoFileName[] = "the path does not end in a file name";

// settings.json -> .settings.json.tmp-scriptor; one sibling per file, so writes to
// files that differ only in their extension never share it. A name too long to take the
// affixes gets a fixed-length one made from its hash.
std::filesystem::path temporary_sibling(const std::filesystem::path& target);

// The file a write to `path` must replace: symbolic links are followed (relative ones
// from the link's folder) until a path that is no link, perhaps one that does not exist.
Outcome<std::filesystem::path> link_target(const std::filesystem::path& path);

// The sibling is flushed to disk before the rename and the folder after it, so a power
// cut leaves either the old or the new file, never an empty one. Writing through a link
// replaces the file it points to and keeps the link.
Status atomic_write(const std::filesystem::path& path, std::string_view bytes,
                    FileAccess access = FileAccess::standard);

}  // namespace scriptor::storage
