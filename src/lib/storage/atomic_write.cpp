#include "lib/storage/atomic_write.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/storage/file_io.hpp"
#include "lib/storage/os_error.hpp"

namespace scriptor::storage {
namespace {

constexpr std::string_view kSiblingSuffix = ".tmp-scriptor";
// The kernel's own limit on links followed while resolving one path.
constexpr int kMaxLinks = 40;

// Best effort: the rename has happened and the new content is in place, so a folder
// that cannot be flushed is no reason to report the write as failed.
void flush_folder_of(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (auto dir = open_file(folder, O_RDONLY | O_DIRECTORY)) ::fsync(dir.value().get());
}

// FNV-1a: stable across builds, so a sibling left by an older run is still found.
std::string hash_hex(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

Outcome<std::string> read_link(const fs::path& link) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  if (length < 0) return last_os_failure();
  if (static_cast<size_t>(length) == target.size()) return os_failure(ENAMETOOLONG);  // cut short
  target.resize(static_cast<size_t>(length));
  return target;
}

// The replacement takes the mode and owner of the file it replaces, so a private thesis
// stays private after a save. The group (and the owner, for a privileged process) is
// carried over where the system allows it; a refusal there is no reason to fail the
// save. The mode is set after the owner, since a change of owner clears set-id bits.
Status take_identity_of(int fd, const struct stat& replaced, FileAccess access) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) (void)::fchown(fd, -1, replaced.st_gid);
  const mode_t mode = replaced.st_mode & 07777;
  if (::fchmod(fd, access == FileAccess::owner_only ? (mode & 0700) : mode) != 0) return last_os_failure();
  return success();
}

}  // namespace

bool is_file_name(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

fs::path temporary_sibling(const fs::path& target) {
  const std::string name = target.filename().string();
  std::string sibling = "." + name + std::string(kSiblingSuffix);
  if (sibling.size() > NAME_MAX) sibling = "." + hash_hex(name) + std::string(kSiblingSuffix);
  return target.parent_path() / sibling;
}

Outcome<fs::path> link_target(const fs::path& path) {
  if (has_nul(path)) return fail(kNulInPath);
  fs::path current = path;
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    struct stat status {};
    // A path that cannot be examined is written as it is: the write reports why it fails.
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    auto next = read_link(current);
    if (!next) return next.failure();
    const fs::path link = next.value();
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  return os_failure(ELOOP);
}

Status atomic_write(const fs::path& path, std::string_view bytes, FileAccess access) {
  auto resolved = link_target(path);
  if (!resolved) return resolved.failure();
  const fs::path& target = resolved.value();
  if (!is_file_name(target.filename().native())) return fail(kNoFileName);
  const fs::path sibling = temporary_sibling(target);
  // Created afresh, never reopened: a leftover's mode, owner or a link planted under its
  // name must not carry over to the new file.
  if (auto removed = remove_file_if_present(sibling); !removed) return removed;
  struct stat replaced {};
  const bool replaces_a_file = ::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  // Private until it has the replaced file's identity: not a byte is readable by more
  // users than could read the old file.
  const mode_t created = replaces_a_file || access == FileAccess::owner_only ? 0600 : 0666;
  auto file = open_file(sibling, O_WRONLY | O_CREAT | O_EXCL, created);
  if (!file) return file.failure();
  const int fd = file.value().get();
  if (replaces_a_file) {
    if (auto taken = take_identity_of(fd, replaced, access); !taken) return taken;
  }
  if (auto written = write_all(fd, bytes); !written) return written;
  // EINVAL: a file system that has nothing to flush.
  if (::fsync(fd) != 0 && errno != EINVAL) return last_os_failure();
  if (std::rename(sibling.c_str(), target.c_str()) != 0) return last_os_failure();
  flush_folder_of(target);
  return success();
}

}  // namespace scriptor::storage
