// Benchmark probe, preloaded (LD_PRELOAD) into a web-view program: every answer to a
// script message is stamped with the monotonic clock, so that the page's calls are timed
// natively (the page's own clock has a 1 ms step). Back-to-back calls of the page give one
// stamp per round trip. The first response of a custom-scheme request (the page itself)
// is stamped too, which splits start-up into the program's part and the page's. The
// stamps go to the file named by REPLY_CLOCK_FILE, mapped shared: no system call per
// answer, and readable at once by the benchmark (whose process.hrtime reads the same
// clock), even after the program has been killed.
//
// File layout, native-endian 64-bit words in nanoseconds: [0] the number of answers,
// [1] the first page response (0 until then), then one stamp per answer.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" {
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCValue JSCValue;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitURISchemeResponse WebKitURISchemeResponse;
typedef struct _GInputStream GInputStream;
}

namespace {

constexpr std::size_t kCapacity = 1 << 20;

std::uint64_t* map_stamps() {
  const char* path = std::getenv("REPLY_CLOCK_FILE");
  if (!path || !*path) return nullptr;
  const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  const std::size_t size = (kCapacity + 2) * sizeof(std::uint64_t);
  void* mapped = ::ftruncate(fd, static_cast<off_t>(size)) == 0
                     ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
  ::close(fd);
  return mapped == MAP_FAILED ? nullptr : static_cast<std::uint64_t*>(mapped);
}

std::uint64_t* table() {
  static std::uint64_t* const mapped = map_stamps();
  return mapped;
}

std::uint64_t now() {
  timespec time{};
  ::clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<std::uint64_t>(time.tv_sec) * 1000000000u + static_cast<std::uint64_t>(time.tv_nsec);
}

// Answers are made on the main thread only, so a plain counter suffices.
void stamp_answer() {
  std::uint64_t* stamps = table();
  if (!stamps || stamps[0] >= kCapacity) return;
  stamps[2 + stamps[0]] = now();
  __atomic_store_n(&stamps[0], stamps[0] + 1, __ATOMIC_RELEASE);
}

void stamp_page_served() {
  std::uint64_t* stamps = table();
  if (stamps && stamps[1] == 0) __atomic_store_n(&stamps[1], now(), __ATOMIC_RELEASE);
}

template <class Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void webkit_script_message_reply_return_value(WebKitScriptMessageReply* reply, JSCValue* value) {
  static const auto next = real<void (*)(WebKitScriptMessageReply*, JSCValue*)>(__func__);
  stamp_answer();
  next(reply, value);
}

extern "C" void webkit_script_message_reply_return_error_message(WebKitScriptMessageReply* reply,
                                                                 const char* message) {
  static const auto next = real<void (*)(WebKitScriptMessageReply*, const char*)>(__func__);
  stamp_answer();
  next(reply, message);
}

extern "C" void webkit_uri_scheme_request_finish_with_response(WebKitURISchemeRequest* request,
                                                               WebKitURISchemeResponse* response) {
  static const auto next = real<void (*)(WebKitURISchemeRequest*, WebKitURISchemeResponse*)>(__func__);
  stamp_page_served();
  next(request, response);
}

extern "C" void webkit_uri_scheme_request_finish(WebKitURISchemeRequest* request, GInputStream* stream,
                                                 std::int64_t length, const char* content_type) {
  static const auto next = real<void (*)(WebKitURISchemeRequest*, GInputStream*, std::int64_t, const char*)>(__func__);
  stamp_page_served();
  next(request, stream, length, content_type);
}
