#pragma once
// The one way every stored file is written: the bytes go to a sibling named with the
// extension "tmp-scriptor", which then replaces the target in one rename. A failure
// leaves the previous target untouched (the sibling may stay behind).
#include <filesystem>
#include <string_view>

#include "lib/outcome.hpp"

namespace scriptor::storage {

enum class FileAccess {
  standard,    // 0666 less the umask, like any new file
  owner_only,  // 0600 from the first byte on: the file holds secrets
};

// settings.json -> settings.tmp-scriptor, notes -> notes.tmp-scriptor.
std::filesystem::path temporary_sibling(const std::filesystem::path& target);

// The sibling is flushed to disk before the rename and the folder after it, so a power
// cut leaves either the old or the new file, never an empty one.
Status atomic_write(const std::filesystem::path& target, std::string_view bytes,
                    FileAccess access = FileAccess::standard);

}  // namespace scriptor::storage
