// Cost of the binary file commands on a 5 MiB file, as ratios to copying the same bytes
// in memory, and of the flushed atomic write against a plain write of the same file.
// Build and run from the repository root:
//   g++ -std=c++20 -O2 -I. -Isrc bench/storage_bench.cpp src/lib/base64.cpp src/lib/utf8.cpp \
//     src/lib/storage/*.cpp src/framework/base_dirs.cpp src/framework/user_dirs.cpp \
//     $(pkg-config --cflags --libs glib-2.0) \
//     -o /tmp/storage_bench && /tmp/storage_bench
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/median_time.hpp"
#include "lib/base64.hpp"
#include "lib/storage/atomic_write.hpp"
#include "lib/storage/file_commands.hpp"

namespace {

constexpr size_t kBytes = 5 * 1024 * 1024;
constexpr int kRounds = 20;

}  // namespace

int main() {
  std::string bytes(kBytes, '\0');
  for (size_t i = 0; i < kBytes; ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 13);
  char folder_template[] = "/tmp/scriptor-bench-XXXXXX";
  const std::filesystem::path folder = mkdtemp(folder_template);
  const std::string file = folder / "audio.wav";

  std::string copy;
  const double memcpy_ms = median_ms(kRounds, [&] { copy.assign(bytes); });
  const std::string encoded = scriptor::base64_encode(bytes);
  const double encode_ms = median_ms(kRounds, [&] { copy = scriptor::base64_encode(bytes); });
  const double decode_ms = median_ms(kRounds, [&] { copy = scriptor::base64_decode(encoded).value(); });

  const double plain_write_ms = median_ms(kRounds, [&] {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (::write(fd, bytes.data(), bytes.size()) < 0) std::perror("write");
    ::close(fd);
  });
  const double atomic_write_ms = median_ms(kRounds, [&] { scriptor::storage::atomic_write(file, bytes); });
  const double read_binary_ms = median_ms(kRounds, [&] { copy = scriptor::storage::read_binary_file(file).value(); });

  std::printf("5 MiB, median of %d runs (memory copy %.2f ms)\n", kRounds, memcpy_ms);
  std::printf("base64 encode / memory copy      %6.1fx  (%.2f ms)\n", encode_ms / memcpy_ms, encode_ms);
  std::printf("base64 decode / memory copy      %6.1fx  (%.2f ms)\n", decode_ms / memcpy_ms, decode_ms);
  std::printf("read_binary_file / memory copy   %6.1fx  (%.2f ms)\n", read_binary_ms / memcpy_ms, read_binary_ms);
  std::printf("atomic_write (flushed) / write   %6.1fx  (%.2f ms)\n", atomic_write_ms / plain_write_ms, atomic_write_ms);
  std::filesystem::remove_all(folder);
}
