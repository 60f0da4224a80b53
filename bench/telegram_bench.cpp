// AES-256-IGE as the Telegram client runs it (ECB blocks through EVP, chained by hand)
// against AES-256-CBC through EVP in one call, on the same 8 MiB; the ratio is CBC's time
// over IGE's (aim: 0.5 or more). Build and run from the repository root after a build:
//   g++ -std=c++20 -O2 -I. -Isrc -Ibuild/generated bench/telegram_bench.cpp src/telegram/crypto.cpp \
//     src/telegram/tl_codec.cpp -lcrypto -o /tmp/telegram_bench && /tmp/telegram_bench
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/median_time.hpp"
#include "telegram/crypto.hpp"

namespace {

constexpr size_t kBytes = 8 * 1024 * 1024;
constexpr int kRounds = 9;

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
  const double ige = median_ms(kRounds, [&] { sink = sink + aes_ige_encrypt(data, key, iv).size(); });
  const double cbc = median_ms(kRounds, [&] { sink = sink + cbc_encrypt(data, key, iv.substr(0, 16)).size(); });
  std::printf("AES-256-IGE %.1f ms, AES-256-CBC %.1f ms for %zu bytes: ratio %.2f (CBC / IGE)\n", ige, cbc, kBytes,
              cbc / ige);
  return 0;
}
