#include "lib/storage/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "lib/storage/file_io.hpp"
#include "lib/storage/os_error.hpp"

namespace scriptor::storage {
namespace {

// Best effort: the rename has happened and the new content is in place, so a folder
// that cannot be flushed is no reason to report the write as failed.
void flush_folder_of(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (auto dir = open_file(folder, O_RDONLY | O_DIRECTORY)) ::fsync(dir.value().get());
}

}  // namespace

fs::path temporary_sibling(const fs::path& target) {
  fs::path sibling = target;
  sibling.replace_extension("tmp-scriptor");
  return sibling;
}

Status atomic_write(const fs::path& target, std::string_view bytes, FileAccess access) {
  if (has_nul(target)) return fail(kNulInPath);
  const fs::path sibling = temporary_sibling(target);
  const bool owner_only = access == FileAccess::owner_only;
  auto file = open_file(sibling, O_WRONLY | O_CREAT | O_TRUNC, owner_only ? 0600 : 0666);
  if (!file) return file.failure();
  const int fd = file.value().get();
  // A sibling left by an earlier failure keeps its old mode when reopened.
  if (owner_only && ::fchmod(fd, 0600) != 0) return last_os_failure();
  if (auto written = write_all(fd, bytes); !written) return written;
  // EINVAL: a file system that has nothing to flush.
  if (::fsync(fd) != 0 && errno != EINVAL) return last_os_failure();
  if (std::rename(sibling.c_str(), target.c_str()) != 0) return last_os_failure();
  flush_folder_of(target);
  return success();
}

}  // namespace scriptor::storage
