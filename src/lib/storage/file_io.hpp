#pragma once
// The few POSIX file operations the storage commands are built from. Every path goes
// through `has_nul` first; failures carry the system's text.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lib/outcome.hpp"

namespace scriptor::storage {

namespace fs = std::filesystem;

// Owns a file descriptor; closes it on destruction.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&&) = delete;
  ~UniqueFd();
  int get() const { return fd_; }

 private:
  int fd_;
};

// open(2) with O_CLOEXEC added.
Outcome<UniqueFd> open_file(const fs::path& path, int flags, mode_t mode = 0);

// Writes every byte, retrying interrupted and short writes.
Status write_all(int fd, std::string_view bytes);

// Reads to the end, handing each chunk to `take`; stops at the first failure of either.
Status read_chunks(int fd, const std::function<Status(std::string_view)>& take);

Outcome<std::string> read_file(const fs::path& path);
// The file's text; "stream did not contain valid UTF-8" otherwise.
Outcome<std::string> read_text(const fs::path& path);
// Absent (nullopt) when the path has no readable metadata; read errors are failures.
Outcome<std::optional<std::string>> read_text_if_present(const fs::path& path);

// Status after following symbolic links.
Outcome<struct stat> file_status(const fs::path& path);

// Creates the directory and its missing parents (mode 0777 less the umask); an
// existing directory is success.
Status create_dir_all(const fs::path& path);

// A missing file is success.
Status remove_file_if_present(const fs::path& path);

}  // namespace scriptor::storage
