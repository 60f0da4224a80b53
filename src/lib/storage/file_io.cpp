#include "lib/storage/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "lib/storage/os_error.hpp"
#include "lib/utf8.hpp"

namespace scriptor::storage {
namespace {

// mkdir(2) that counts a directory already there (perhaps made meanwhile by another
// process) as made; 0 or the error number.
int make_dir(const fs::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  const int error = errno;
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? 0 : error;
}

}  // namespace

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

Outcome<UniqueFd> open_file(const fs::path& path, int flags, mode_t mode) {
  if (has_nul(path)) return fail(kNulInPath);
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_os_failure();
  return UniqueFd(fd);
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_os_failure();
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return success();
}

Status read_chunks(int fd, const std::function<Status(std::string_view)>& take) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return last_os_failure();
    }
    if (got == 0) return success();
    if (auto taken = take(std::string_view(buffer, static_cast<size_t>(got))); !taken) return taken;
  }
}

Outcome<std::string> read_file(const fs::path& path) {
  auto file = open_file(path, O_RDONLY);
  if (!file) return file.failure();
  const int fd = file.value().get();
  struct stat status {};
  std::string bytes;
  if (::fstat(fd, &status) == 0 && status.st_size > 0) bytes.reserve(static_cast<size_t>(status.st_size));
  auto read = read_chunks(fd, [&](std::string_view chunk) {
    bytes.append(chunk);
    return success();
  });
  if (!read) return read.failure();
  return bytes;
}

Outcome<std::string> read_text(const fs::path& path) {
  auto bytes = read_file(path);
  if (bytes && !is_valid_utf8(bytes.value())) return fail("stream did not contain valid UTF-8");
  return bytes;
}

Outcome<std::optional<std::string>> read_text_if_present(const fs::path& path) {
  if (!file_status(path)) return std::optional<std::string>();
  auto text = read_text(path);
  if (!text) return text.failure();
  return std::optional<std::string>(std::move(text.value()));
}

Outcome<struct stat> file_status(const fs::path& path) {
  if (has_nul(path)) return fail(kNulInPath);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return last_os_failure();
  return status;
}

Status create_dir_all(const fs::path& path) {
  if (path.empty()) return success();
  if (has_nul(path)) return fail(kNulInPath);
  int error = make_dir(path);
  if (error == ENOENT) {
    const fs::path parent = path.parent_path();
    if (parent.empty() || parent == path) return os_failure(error);
    if (auto parents = create_dir_all(parent); !parents) return parents;
    error = make_dir(path);
  }
  return error == 0 ? success() : Status(os_failure(error));
}

Status remove_file_if_present(const fs::path& path) {
  if (has_nul(path)) return fail(kNulInPath);
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return success();
  return last_os_failure();
}

}  // namespace scriptor::storage
