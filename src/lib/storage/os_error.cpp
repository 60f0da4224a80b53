#include "lib/storage/os_error.hpp"

#include <cerrno>
#include <cstring>
#include <string>

namespace scriptor::storage {

Failure os_failure(int code) {
  char buffer[256];
  // GNU strerror_r: thread-safe (the session store writes from worker threads).
  const char* description = strerror_r(code, buffer, sizeof buffer);
  return fail(std::string(description) + " (os error " + std::to_string(code) + ")");
}

Failure last_os_failure() { return os_failure(errno); }

bool has_nul(const std::filesystem::path& path) { return path.native().find('\0') != std::string::npos; }

}  // namespace scriptor::storage
