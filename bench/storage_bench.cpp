// Cost of the binary file commands on a 5 MiB file, as ratios to copying the same bytes
// in memory, and of the flushed atomic write against a plain write of the same file.
// Build and run from the repository root:
//   g++ -std=c++20 -O2 -Isrc bench/storage_bench.cpp src/lib/base64.cpp src/lib/utf8.cpp \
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

#include "lib/base64.hpp"
#include "lib/storage/atomic_write.hpp"
#include "lib/storage/file_commands.hpp"

namespace {

constexpr size_t kBytes = 5 * 1024 * 1024;
constexpr int kRounds = 20;

// Median of kRounds runs, in milliseconds.
double median_ms(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  std::string bytes(kBytes, '\0');
  for (size_t i = 0; i < kBytes; ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 13);
  char folder_template[] = "/tmp/scriptor-bench-XXXXXX";
  const std::filesystem::path folder = mkdtemp(folder_template);
  const std::string file = folder / "audio.wav";

  std::string copy;
  const double memcpy_ms = median_ms([&] { copy.assign(bytes); });
  const std::string encoded = scriptor::base64_encode(bytes);
  const double encode_ms = median_ms([&] { copy = scriptor::base64_encode(bytes); });
  const double decode_ms = median_ms([&] { copy = scriptor::base64_decode(encoded).value(); });

  const double plain_write_ms = median_ms([&] {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (::write(fd, bytes.data(), bytes.size()) < 0) std::perror("write");
    ::close(fd);
  });
  const double atomic_write_ms = median_ms([&] { scriptor::storage::atomic_write(file, bytes); });
  const double read_binary_ms = median_ms([&] { copy = scriptor::storage::read_binary_file(file).value(); });

  std::printf("5 MiB, median of %d runs (memory copy %.2f ms)\n", kRounds, memcpy_ms);
  std::printf("base64 encode / memory copy      %6.1fx  (%.2f ms)\n", encode_ms / memcpy_ms, encode_ms);
  std::printf("base64 decode / memory copy      %6.1fx  (%.2f ms)\n", decode_ms / memcpy_ms, decode_ms);
  std::printf("read_binary_file / memory copy   %6.1fx  (%.2f ms)\n", read_binary_ms / memcpy_ms, read_binary_ms);
  std::printf("atomic_write (flushed) / write   %6.1fx  (%.2f ms)\n", atomic_write_ms / plain_write_ms, atomic_write_ms);
  std::filesystem::remove_all(folder);
}
