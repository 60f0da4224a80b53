/*
 * Makes a random hexadecimal key and compares keys. The random bytes come from getrandom, with
 * /dev/urandom as the fallback.
 */
#include "framework/invoke_key.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace scriptor::framework {
namespace {

bool fill_random(unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    // A call may deliver fewer bytes than asked for, so the loop continues from done, and an
    // interrupted call is repeated.
    ssize_t got = getrandom(out + done, size - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  if (done == size) return true;
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The fallback starts again from the first byte, overwriting any partial result.
  done = 0;
  while (done < size) {
    ssize_t got = read(fd, out + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  close(fd);
  return done == size;
}

}  // namespace

std::string make_invoke_key() {
  unsigned char bytes[16];
  if (!fill_random(bytes, sizeof bytes)) {
    std::fprintf(stderr, "fatal: the system random source is unavailable; cannot make the invoke key\n");
    std::abort();
  }
  static const char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    // The high half goes first: 0xA7 gives "a" and then "7".
    key += kHex[b >> 4];
    key += kHex[b & 15];
  }
  return key;
}

bool same_key(const std::string& expected, const std::string& given) {
  if (expected.size() != given.size()) return false;
  unsigned char diff = 0;
  // A differing pair leaves at least one bit set in diff, and later equal bytes cannot clear it.
  for (size_t i = 0; i < expected.size(); ++i) diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  return diff == 0;
}

}  // namespace scriptor::framework
