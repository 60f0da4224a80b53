#include "lib/storage/file_commands.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "lib/base64.hpp"
#include "lib/storage/atomic_write.hpp"
#include "lib/storage/file_io.hpp"
#include "lib/storage/os_error.hpp"
#include "lib/utf8.hpp"

namespace scriptor::storage {
namespace {

constexpr char kNotARegularSource[] = "the source path is neither a regular file nor a symlink to a regular file";

}  // namespace

Outcome<std::string> read_text_file(const std::string& path) { return read_text(path); }

Outcome<std::string> read_binary_file(const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) return bytes;
  return base64_encode(bytes.value());
}

Status write_text_file(const std::string& path, const std::string& contents) { return atomic_write(path, contents); }

Status write_binary_file(const std::string& path, const std::string& base64) {
  auto bytes = base64_decode(base64);
  if (!bytes) return bytes.failure();
  return atomic_write(path, bytes.value());
}

Status make_dirs(const std::string& path) { return create_dir_all(path); }

std::vector<bool> paths_exist(const std::vector<std::string>& paths) {
  std::vector<bool> found;
  found.reserve(paths.size());
  for (const std::string& path : paths) {
    auto status = file_status(path);
    found.push_back(status && S_ISREG(status.value().st_mode));
  }
  return found;
}

std::string safe_file_name(std::string name) {
  std::replace_if(name.begin(), name.end(), [](char c) { return std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos; }, '-');
  return name;
}

Outcome<std::vector<std::string>> write_files_in_dir(const std::string& dir, const NamedFiles& files) {
  // Every name is checked before the first write, so a refused one leaves nothing behind.
  std::vector<fs::path> paths;
  paths.reserve(files.size());
  for (const auto& [name, base64] : files) {
    const std::string safe = safe_file_name(name);
    if (!is_file_name(safe) || has_nul(safe)) return fail("not a file name: \"" + utf8_lossy(name) + "\"");
    paths.push_back(fs::path(dir) / safe);
  }
  std::vector<std::string> written;
  for (size_t i = 0; i < files.size(); ++i) {
    auto bytes = base64_decode(files[i].second);
    if (!bytes) return bytes.failure();
    if (auto stored = atomic_write(paths[i], bytes.value()); !stored) return stored.failure();
    written.push_back(utf8_lossy(paths[i].string()));
  }
  return written;
}

Outcome<std::uint64_t> file_size(const std::string& path) {
  auto status = file_status(path);
  if (!status) return status.failure();
  return static_cast<std::uint64_t>(status.value().st_size);
}

Status copy_file(const std::string& from, const std::string& to) {
  if (has_nul(from) || has_nul(to)) return fail(kNulInPath);
  if (auto parents = create_dir_all(fs::path(to).parent_path()); !parents) return parents;
  auto source = open_file(from, O_RDONLY);
  if (!source) return source.failure();
  struct stat source_status {};
  if (::fstat(source.value().get(), &source_status) != 0) return last_os_failure();
  if (!S_ISREG(source_status.st_mode)) return fail(kNotARegularSource);
  const mode_t permissions = source_status.st_mode & 07777;

  // Not truncated on opening: a copy of a file onto itself must not empty it.
  auto target = open_file(to, O_WRONLY | O_CREAT, permissions);
  if (!target) return target.failure();
  const int fd = target.value().get();
  struct stat target_status {};
  if (::fstat(fd, &target_status) != 0) return last_os_failure();
  if (target_status.st_dev == source_status.st_dev && target_status.st_ino == source_status.st_ino) return success();
  if (S_ISREG(target_status.st_mode)) {
    if (::ftruncate(fd, 0) != 0) return last_os_failure();
    if (::fchmod(fd, permissions) != 0) return last_os_failure();
  }
  return read_chunks(source.value().get(), [fd](std::string_view chunk) { return write_all(fd, chunk); });
}

}  // namespace scriptor::storage
