#include "telegram/crypto.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "telegram/tl_codec.hpp"

namespace scriptor::telegram::crypto {
namespace {

constexpr std::size_t kBlock = 16;
constexpr std::size_t kDhBytes = 256;
constexpr int kSrpIterations = 100000;

struct BnFree {
  void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
struct BnCtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct CipherFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct DigestFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct DecoderFree {
  void operator()(OSSL_DECODER_CTX* d) const { OSSL_DECODER_CTX_free(d); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using BnCtx = std::unique_ptr<BN_CTX, BnCtxFree>;

void check(int ok, const char* what) {
  if (ok != 1) throw CryptoError(std::string("OpenSSL failed: ") + what);
}

Bn new_bn() {
  Bn n(BN_new());
  if (!n) throw CryptoError("out of memory");
  return n;
}

Bn to_bn(std::string_view bytes) {
  Bn n(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), nullptr));
  if (!n) throw CryptoError("out of memory");
  return n;
}

std::string from_bn(const BIGNUM* n, std::size_t width) {
  std::string bytes(width, '\0');
  check(BN_bn2binpad(n, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(width)) ==
                static_cast<int>(width),
        "number wider than its field");
  return bytes;
}

std::string minimal_bytes(const BIGNUM* n) {
  std::string bytes(static_cast<std::size_t>(BN_num_bytes(n)), '\0');
  BN_bn2bin(n, reinterpret_cast<unsigned char*>(bytes.data()));
  return bytes;
}

BnCtx new_ctx() {
  BnCtx ctx(BN_CTX_new());
  if (!ctx) throw CryptoError("out of memory");
  return ctx;
}

std::string digest(const EVP_MD* md, std::string_view data) {
  std::string out(static_cast<std::size_t>(EVP_MD_get_size(md)), '\0');
  check(EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(out.data()), nullptr, md, nullptr),
        "digest");
  return out;
}

// SHA-256 of the parts one after another, without joining them: a message key covers a
// whole file part.
std::string sha256_of(std::initializer_list<std::string_view> parts) {
  std::unique_ptr<EVP_MD_CTX, DigestFree> ctx(EVP_MD_CTX_new());
  if (!ctx) throw CryptoError("out of memory");
  check(EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr), "digest");
  for (const auto part : parts) check(EVP_DigestUpdate(ctx.get(), part.data(), part.size()), "digest");
  std::string out(32, '\0');
  check(EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), nullptr), "digest");
  return out;
}

std::string xor_bytes(std::string_view a, std::string_view b) {
  std::string out(a);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ b[i]);
  return out;
}

// One ECB context per call, padding off: each block goes through it alone, since IGE
// chains on both the previous plain and cipher blocks.
void aes_ige(char* data, std::size_t size, std::string_view key, std::string_view iv, bool encrypt) {
  if (key.size() != 32 || iv.size() != 32 || size % kBlock != 0)
    throw CryptoError("AES-IGE needs a 32-byte key and IV and whole blocks");
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw CryptoError("out of memory");
  const auto* raw_key = reinterpret_cast<const unsigned char*>(key.data());
  check(encrypt ? EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, raw_key, nullptr)
                : EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, raw_key, nullptr),
        "AES init");
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // Encrypting, the mask before the cipher is the previous cipher block and the one after
  // it the previous plain block; decrypting, the other way round. Blocks go through
  // EVP_Cipher, the context's direct call: EVP_CipherUpdate's bookkeeping per block cost
  // more than the block itself.
  std::uint64_t before[2], after[2];
  std::memcpy(before, iv.data() + (encrypt ? 0 : kBlock), kBlock);
  std::memcpy(after, iv.data() + (encrypt ? kBlock : 0), kBlock);
  // Each block is read before its place is written, so the text is replaced in place.
  for (std::size_t at = 0; at < size; at += kBlock) {
    std::uint64_t block[2], done[2];
    std::memcpy(block, data + at, kBlock);
    const std::uint64_t masked[2] = {block[0] ^ before[0], block[1] ^ before[1]};
    if (EVP_Cipher(ctx.get(), reinterpret_cast<unsigned char*>(done), reinterpret_cast<const unsigned char*>(masked),
                   kBlock) <= 0)
      throw CryptoError("AES block failed");
    done[0] ^= after[0];
    done[1] ^= after[1];
    std::memcpy(data + at, done, kBlock);
    after[0] = block[0], after[1] = block[1];
    before[0] = done[0], before[1] = done[1];
  }
}

std::uint64_t mul_mod(std::uint64_t a, std::uint64_t b, std::uint64_t m) {
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % m);
}

std::uint64_t gcd(std::uint64_t a, std::uint64_t b) {
  while (b) a = std::exchange(b, a % b);
  return a;
}

// The prime's checks are slow and servers use one prime: a prime found sound is remembered.
class SoundPrimes {
 public:
  bool contains(std::string_view prime) {
    std::lock_guard lock(guard_);
    return primes_.contains(prime);
  }
  void add(std::string_view prime) {
    std::lock_guard lock(guard_);
    primes_.emplace(prime);
  }

 private:
  std::mutex guard_;
  std::set<std::string, std::less<>> primes_;
};

SoundPrimes& sound_primes() {
  static SoundPrimes primes;
  return primes;
}

// g generates the subgroup of order (p-1)/2 exactly when it is a quadratic residue mod p,
// which for the small g a server may send reduces to p's residue by the law of reciprocity.
bool generator_fits(std::int32_t g, const BIGNUM* p) {
  auto mod = [p](BN_ULONG m) { return BN_mod_word(p, m); };
  switch (g) {
    case 2: return mod(8) == 7;
    case 3: return mod(3) == 2;
    case 4: return true;
    case 5: return mod(5) == 1 || mod(5) == 4;
    case 6: return mod(24) == 19 || mod(24) == 23;
    case 7: return mod(7) == 3 || mod(7) == 5 || mod(7) == 6;
    default: return false;
  }
}

}  // namespace

std::string sha1(std::string_view data) { return digest(EVP_sha1(), data); }
std::string sha256(std::string_view data) { return digest(EVP_sha256(), data); }

std::string random_bytes(std::size_t count) {
  std::string out(count, '\0');
  check(RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)), "random bytes");
  return out;
}

std::string aes_ige_encrypt(std::string_view data, std::string_view key, std::string_view iv) {
  std::string out(data);
  aes_ige(out.data(), out.size(), key, iv, true);
  return out;
}

std::string aes_ige_decrypt(std::string_view data, std::string_view key, std::string_view iv) {
  std::string out(data);
  aes_ige(out.data(), out.size(), key, iv, false);
  return out;
}

void aes_ige_encrypt_in_place(char* data, std::size_t size, std::string_view key, std::string_view iv) {
  aes_ige(data, size, key, iv, true);
}

void aes_ige_decrypt_in_place(char* data, std::size_t size, std::string_view key, std::string_view iv) {
  aes_ige(data, size, key, iv, false);
}

std::optional<RsaKey> rsa_key_from_pem(std::string_view pem) {
  EVP_PKEY* raw = nullptr;
  std::unique_ptr<OSSL_DECODER_CTX, DecoderFree> decoder(
      OSSL_DECODER_CTX_new_for_pkey(&raw, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(pem.data());
  std::size_t length = pem.size();
  if (OSSL_DECODER_from_data(decoder.get(), &data, &length) != 1 || !raw) return std::nullopt;
  std::unique_ptr<EVP_PKEY, PkeyFree> key(raw);
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  if (EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &n) != 1) return std::nullopt;
  Bn modulus(n);
  if (EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_E, &e) != 1) return std::nullopt;
  Bn exponent(e);
  RsaKey result{minimal_bytes(modulus.get()), minimal_bytes(exponent.get()), 0};
  tl::Writer serialised;
  serialised.bytes(result.modulus);
  serialised.bytes(result.exponent);
  tl::Reader tail(sha1(serialised.data()).substr(12));
  result.fingerprint = tail.i64();
  return result;
}

std::string rsa_pad_encrypt(std::string_view data, const RsaKey& key) {
  constexpr std::size_t kPadded = 192;
  if (data.size() > 144) throw CryptoError("RSA_PAD data longer than 144 bytes");
  const std::string with_padding = std::string(data) + random_bytes(kPadded - data.size());
  const std::string reversed(with_padding.rbegin(), with_padding.rend());
  const auto modulus = to_bn(key.modulus);
  const auto exponent = to_bn(key.exponent);
  auto ctx = new_ctx();
  for (;;) {
    const std::string temp_key = random_bytes(32);
    const std::string with_hash = reversed + sha256(temp_key + with_padding);
    const std::string encrypted = aes_ige_encrypt(with_hash, temp_key, std::string(32, '\0'));
    const std::string key_aes_encrypted = xor_bytes(temp_key, sha256(encrypted)) + encrypted;
    auto value = to_bn(key_aes_encrypted);
    if (BN_cmp(value.get(), modulus.get()) >= 0) continue;  // drawn again, as the exchange asks
    auto result = new_bn();
    check(BN_mod_exp(result.get(), value.get(), exponent.get(), modulus.get(), ctx.get()), "RSA");
    return from_bn(result.get(), kDhBytes);
  }
}

// Pollard's rho in Brent's form: the products servers send are of two 32-bit primes.
std::uint64_t smaller_factor(std::uint64_t pq) {
  if (pq % 2 == 0) return 2;
  for (std::uint64_t seed = 1;; ++seed) {
    std::uint64_t y = seed, c = seed, m = 128, g = 1, r = 1, q = 1, x = 0, ys = 0;
    auto step = [&](std::uint64_t v) { return (mul_mod(v, v, pq) + c) % pq; };
    do {
      x = y;
      for (std::uint64_t i = 0; i < r; ++i) y = step(y);
      for (std::uint64_t k = 0; k < r && g == 1; k += m) {
        ys = y;
        for (std::uint64_t i = 0; i < std::min(m, r - k); ++i) {
          y = step(y);
          q = mul_mod(q, x > y ? x - y : y - x, pq);
        }
        g = gcd(q, pq);
      }
      r *= 2;
    } while (g == 1);
    if (g == pq) {
      do {
        ys = step(ys);
        g = gcd(x > ys ? x - ys : ys - x, pq);
      } while (g == 1);
    }
    if (g != pq) return std::min(g, pq / g);
  }
}

std::optional<std::string> dh_group_fault(std::int32_t g, std::string_view prime) {
  auto p = to_bn(prime);
  if (BN_num_bits(p.get()) != 2048) return "the DH prime is not of 2048 bits";
  if (!generator_fits(g, p.get())) return "the DH generator does not fit the prime";
  if (sound_primes().contains(prime)) return std::nullopt;
  auto ctx = new_ctx();
  if (BN_check_prime(p.get(), ctx.get(), nullptr) != 1) return "the DH prime is not prime";
  auto half = new_bn();
  check(BN_rshift1(half.get(), p.get()), "shift");
  if (BN_check_prime(half.get(), ctx.get(), nullptr) != 1) return "the DH prime is not a safe prime";
  sound_primes().add(prime);
  return std::nullopt;
}

bool dh_value_in_range(std::string_view value, std::string_view prime) {
  auto v = to_bn(value);
  auto p = to_bn(prime);
  auto margin = new_bn();
  check(BN_set_bit(margin.get(), 2048 - 64), "bit");
  auto upper = new_bn();
  check(BN_sub(upper.get(), p.get(), margin.get()), "subtract");
  // The margin also keeps the value clear of 1 and p-1.
  return BN_cmp(v.get(), margin.get()) > 0 && BN_cmp(v.get(), upper.get()) < 0;
}

std::string mod_pow(std::string_view base, std::string_view exponent, std::string_view modulus) {
  auto b = to_bn(base);
  auto e = to_bn(exponent);
  auto m = to_bn(modulus);
  auto ctx = new_ctx();
  auto result = new_bn();
  check(BN_mod_exp(result.get(), b.get(), e.get(), m.get(), ctx.get()), "modular power");
  return from_bn(result.get(), modulus.size());
}

std::string padded_number(std::uint64_t value, std::size_t width) {
  std::string out(width, '\0');
  for (std::size_t i = 0; i < width && value; ++i, value >>= 8) out[width - 1 - i] = static_cast<char>(value & 0xff);
  return out;
}

AesParams exchange_aes(std::string_view new_nonce, std::string_view server_nonce) {
  const std::string new_server = sha1(std::string(new_nonce) + std::string(server_nonce));
  const std::string server_new = sha1(std::string(server_nonce) + std::string(new_nonce));
  const std::string new_new = sha1(std::string(new_nonce) + std::string(new_nonce));
  return {new_server + server_new.substr(0, 12), server_new.substr(12, 8) + new_new + std::string(new_nonce.substr(0, 4))};
}

std::string message_key(std::string_view auth_key, std::string_view padded_plain, bool from_client) {
  const std::size_t x = from_client ? 0 : 8;
  return sha256_of({auth_key.substr(88 + x, 32), padded_plain}).substr(8, 16);
}

AesParams message_aes(std::string_view auth_key, std::string_view msg_key, bool from_client) {
  const std::size_t x = from_client ? 0 : 8;
  const std::string a = sha256_of({msg_key, auth_key.substr(x, 36)});
  const std::string b = sha256_of({auth_key.substr(40 + x, 36), msg_key});
  return {a.substr(0, 8) + b.substr(8, 16) + a.substr(24, 8), b.substr(0, 8) + a.substr(8, 16) + b.substr(24, 8)};
}

std::int64_t auth_key_id(std::string_view auth_key) {
  tl::Reader tail(sha1(auth_key).substr(12));
  return tail.i64();
}

SrpProof srp_proof(std::string_view password, const SrpParams& params, std::string_view a) {
  if (auto fault = dh_group_fault(params.g, params.prime)) throw CryptoError(*fault);
  if (params.b_public.size() > kDhBytes || !dh_value_in_range(params.b_public, params.prime))
    throw CryptoError("the server's SRP value is out of range");
  const auto salted = [](std::string_view data, std::string_view salt) {
    return sha256(std::string(salt) + std::string(data) + std::string(salt));
  };
  const std::string ph1 = salted(salted(password, params.salt1), params.salt2);
  std::string stretched(64, '\0');
  check(PKCS5_PBKDF2_HMAC(ph1.data(), static_cast<int>(ph1.size()),
                          reinterpret_cast<const unsigned char*>(params.salt1.data()),
                          static_cast<int>(params.salt1.size()), kSrpIterations, EVP_sha512(), 64,
                          reinterpret_cast<unsigned char*>(stretched.data())),
        "PBKDF2");
  const std::string x_bytes = salted(stretched, params.salt2);
  const std::string p = from_bn(to_bn(params.prime).get(), kDhBytes);
  const std::string g = padded_number(static_cast<std::uint64_t>(params.g), kDhBytes);
  const std::string g_b = from_bn(to_bn(params.b_public).get(), kDhBytes);
  const std::string g_a = mod_pow(g, a, p);
  const std::string k = sha256(p + g);
  const std::string u = sha256(g_a + g_b);

  auto ctx = new_ctx();
  auto prime = to_bn(p);
  auto v = to_bn(mod_pow(g, x_bytes, p));
  auto kv = new_bn();
  check(BN_mod_mul(kv.get(), to_bn(k).get(), v.get(), prime.get(), ctx.get()), "k*v");
  auto t = new_bn();
  check(BN_mod_sub(t.get(), to_bn(g_b).get(), kv.get(), prime.get(), ctx.get()), "g_b - k*v");
  auto exponent = new_bn();
  check(BN_mul(exponent.get(), to_bn(u).get(), to_bn(x_bytes).get(), ctx.get()), "u*x");
  check(BN_add(exponent.get(), exponent.get(), to_bn(a).get()), "a + u*x");
  auto s_a = new_bn();
  check(BN_mod_exp(s_a.get(), t.get(), exponent.get(), prime.get(), ctx.get()), "session secret");
  const std::string key = sha256(from_bn(s_a.get(), kDhBytes));
  const std::string m1 = sha256(xor_bytes(sha256(p), sha256(g)) + sha256(params.salt1) + sha256(params.salt2) + g_a +
                                g_b + key);
  return {g_a, m1};
}

}  // namespace scriptor::telegram::crypto
