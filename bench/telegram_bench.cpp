// AES-256-IGE as the Telegram client runs it (ECB blocks through EVP, chained by hand)
// against AES-256-CBC through EVP in one call, on the same 8 MiB; the ratio is CBC's time
// over IGE's (aim: 0.5 or more). Build and run from the repository root after a build:
//   g++ -std=c++20 -O2 -Isrc -Ibuild/generated bench/telegram_bench.cpp src/telegram/crypto.cpp \
//     src/telegram/tl_codec.cpp -lcrypto -o /tmp/telegram_bench && /tmp/telegram_bench
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "telegram/crypto.hpp"

namespace {

constexpr size_t kBytes = 8 * 1024 * 1024;
constexpr int kRounds = 9;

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

std::string cbc_encrypt(const std::string& data, const std::string& key, const std::string& iv) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                     reinterpret_cast<const unsigned char*>(iv.data()));
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  std::string out(data.size(), '\0');
  int length = 0;
  EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

}  // namespace

int main() {
  using namespace scriptor::telegram::crypto;
  const std::string data = random_bytes(kBytes), key = random_bytes(32), iv = random_bytes(32);
  volatile size_t sink = 0;
  const double ige = median_ms([&] { sink = sink + aes_ige_encrypt(data, key, iv).size(); });
  const double cbc = median_ms([&] { sink = sink + cbc_encrypt(data, key, iv.substr(0, 16)).size(); });
  std::printf("AES-256-IGE %.1f ms, AES-256-CBC %.1f ms for %zu bytes: ratio %.2f (CBC / IGE)\n", ige, cbc, kBytes,
              cbc / ige);
  return 0;
}
