#include <gtest/gtest.h>
#include <openssl/aes.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "telegram/crypto.hpp"
#include "telegram/tl_schema.hpp"

namespace scriptor::telegram::crypto {
namespace {

std::string unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// The key exchange example in Telegram's documentation (published_exchange.json, which
// the fake's own test reads too): its nonces, its temporary key and IV, its encrypted
// answer and the server_DH_inner_data inside it.
std::string published(const std::string& name) {
  static const nlohmann::json example = [] {
    std::ifstream file(std::string(SCRIPTOR_SOURCE_DIR) + "/tests/native/telegram/published_exchange.json");
    return nlohmann::json::parse(file);
  }();
  return example.at(name).get<std::string>();
}

tl::server_DH_inner_data published_inner_data() {
  return std::get<tl::server_DH_inner_data>(tl::decode<tl::Server_DH_inner_data>(unhex(published("answer"))).value);
}

// A two-step password proof worked out by separate code (Python's hashlib and big
// integers, with the server's side of the equation checked too): password "tesi 2026",
// salt1 bytes 1..40, salt2 bytes 100..115, the example's prime, g = 3, fixed secrets.
constexpr char kSrpA[] =
    "E934524395AB8AA265A88F10538AB034B8196FB8D369E6FE3D519ED16BDE4030E934524395AB8AA265A88F10538AB034B8196FB8D369E6FE"
    "3D519ED16BDE4030E934524395AB8AA265A88F10538AB034B8196FB8D369E6FE3D519ED16BDE4030E934524395AB8AA265A88F10538AB034"
    "B8196FB8D369E6FE3D519ED16BDE4030E934524395AB8AA265A88F10538AB034B8196FB8D369E6FE3D519ED16BDE4030E934524395AB8AA2"
    "65A88F10538AB034B8196FB8D369E6FE3D519ED16BDE4030E934524395AB8AA265A88F10538AB034B8196FB8D369E6FE3D519ED16BDE4030"
    "E934524395AB8AA265A88F10538AB034B8196FB8D369E6FE3D519ED16BDE4030";
constexpr char kSrpGb[] =
    "1304E5B3E50694C8168B962D90425AFD3733AFF7F63178E4D8F77FBBBAD9ADD099679A70DCE09F940028F613C768EE17ED8520A401CCF07F"
    "2E727F412411FEC41F05A33B1A3E21642A00CEA0053E67AD9B24FB42049FA772B894DA738C56E4D1A6B6C5C4090A4A977C47C152B6C06AD4"
    "3791ECAD2F797A2A99F117D91763FEF664EC2906574992A14BD2D38235936C8B1FDD76EACD002D72AE00A7CE5D194634F004B84C1DE1A14D"
    "78E7472B678781528DF0031BFEE622E4F44281DDFF80D2DE60CA334C0F762A80D5D2B929E51540DD4BDC4799D2CE431D63B366FEC3713F93"
    "DF55D99DBFE2380B74DFF0A45555822D8ACF4C00C35DE1FBA3A9D88504BAD182";
constexpr char kSrpExpectedA[] =
    "8D019A24802E05275A4ADAA81731B3CE32988EEEF2C1E8A85399A1BF2F22FFDF7AFE48C69012DB9B6821BE02F4DA9AFCE78DABD43E5D28BA"
    "158AFE20BC34E1390422FCF231CB8202D90964FCBD19039694AC8D0E6AFA81DDFC828A57FDE74ED3A790CD4FF8BD0B8D607F1883DD0D8604"
    "B8F5F138F7D38FD77F9BD004804163244A6F1218ED24251F7396F1D6968D819EB71B5E3C23F357883CCF7738B948C794873F17262FB8F09E"
    "B6BE614733D6753F72AF7BD13F597D8DF7B792A9378318848195F6C12911C9094408B1290324E46FE9143143A368475B592617E43F5A28C0"
    "4D00E1BCAF3E397A59EAAF8CB7EAFDFBF1E6BA9C504BCF324E26800C21868CF6";
constexpr char kSrpExpectedM1[] = "D19424E7907FBB6D2A20CB45CEDB793B9DCB3ECFB6052C442A3C2E087486A1C1";

SrpParams srp_params() {
  std::string salt1, salt2;
  for (int i = 1; i <= 40; ++i) salt1.push_back(static_cast<char>(i));
  for (int i = 100; i <= 115; ++i) salt2.push_back(static_cast<char>(i));
  return {salt1, salt2, 3, published_inner_data().dh_prime, unhex(kSrpGb)};
}

TEST(TelegramCrypto, PublishedExchangeKeysAndAnswer) {
  const auto aes = exchange_aes(unhex(published("newNonce")), unhex(published("serverNonce")));
  EXPECT_EQ(hex(aes.key), published("tmpAesKey"));
  EXPECT_EQ(hex(aes.iv), published("tmpAesIv"));

  const auto answer_with_hash = aes_ige_decrypt(unhex(published("encryptedAnswer")), aes.key, aes.iv);
  const auto answer = unhex(published("answer"));
  ASSERT_GE(answer_with_hash.size(), 20 + answer.size());
  EXPECT_EQ(answer_with_hash.substr(20, answer.size()), answer);
  EXPECT_EQ(answer_with_hash.substr(0, 20), sha1(answer));

  const auto inner = published_inner_data();
  EXPECT_EQ(hex(std::string(inner.nonce.begin(), inner.nonce.end())), published("nonce"));
  EXPECT_EQ(inner.g, 2);
  // The example predates the generator rule: its g = 2 generates the whole group, while
  // the g = 3 that servers send for the same prime passes.
  EXPECT_EQ(dh_group_fault(2, inner.dh_prime), "the DH generator does not fit the prime");
  EXPECT_EQ(dh_group_fault(3, inner.dh_prime), std::nullopt);
  EXPECT_TRUE(dh_value_in_range(inner.g_a, inner.dh_prime));
}

TEST(TelegramCrypto, PqSplitsIntoItsSmallerFactor) {
  struct Case {
    std::uint64_t pq, p;
  };
  for (const Case c : {Case{0x17ED48941A08F981ull, 0x494C553Bull}, Case{2289844033317725111ull, 1338315091ull},
                       Case{15, 3}, Case{4294967291ull * 4294967279ull, 4294967279ull}})
    EXPECT_EQ(smaller_factor(c.pq), c.p) << c.pq;
}

TEST(TelegramCrypto, IgeAgreesWithOpenSslsOwnIge) {
  const std::string key = random_bytes(32);
  const std::string iv = random_bytes(32);
  for (size_t length : {16u, 32u, 48u, 1024u, 4096u + 16u}) {
    const std::string plain = random_bytes(length);
    std::string oracle(length, '\0');
    AES_KEY schedule;
    AES_set_encrypt_key(reinterpret_cast<const unsigned char*>(key.data()), 256, &schedule);
    std::string chain = iv;
    AES_ige_encrypt(reinterpret_cast<const unsigned char*>(plain.data()), reinterpret_cast<unsigned char*>(oracle.data()),
                    length, &schedule, reinterpret_cast<unsigned char*>(chain.data()), AES_ENCRYPT);
    const std::string ours = aes_ige_encrypt(plain, key, iv);
    EXPECT_EQ(ours, oracle) << length;
    EXPECT_EQ(aes_ige_decrypt(ours, key, iv), plain) << length;
  }
  EXPECT_THROW(aes_ige_encrypt(std::string(15, 'x'), key, iv), CryptoError);
}

TEST(TelegramCrypto, ProductionKeyHasItsPublishedFingerprint) {
  std::ifstream file(std::string(SCRIPTOR_SOURCE_DIR) + "/src/telegram/servers.json");
  const auto table = nlohmann::json::parse(file);
  const auto key = rsa_key_from_pem(table["rsaPublicKeys"][0].get<std::string>());
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(static_cast<std::uint64_t>(key->fingerprint), 0xd09d1d85de64fd85ull);
  EXPECT_EQ(rsa_key_from_pem("-----BEGIN RSA PUBLIC KEY-----\nAAAA\n-----END RSA PUBLIC KEY-----\n"), std::nullopt);
}

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

std::string public_pem(EVP_PKEY* key) {
  OSSL_ENCODER_CTX* encoder = OSSL_ENCODER_CTX_new_for_pkey(key, EVP_PKEY_PUBLIC_KEY, "PEM", "type-specific", nullptr);
  unsigned char* data = nullptr;
  size_t length = 0;
  OSSL_ENCODER_to_data(encoder, &data, &length);
  OSSL_ENCODER_CTX_free(encoder);
  std::string pem(reinterpret_cast<char*>(data), length);
  OPENSSL_free(data);
  return pem;
}

std::string raw_rsa_decrypt(EVP_PKEY* key, std::string_view cipher) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  EVP_PKEY_decrypt_init(ctx);
  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING);
  std::string plain(256, '\0');
  size_t length = plain.size();
  EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(plain.data()), &length,
                   reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size());
  EVP_PKEY_CTX_free(ctx);
  return plain.substr(0, length);
}

// Undoes RSA_PAD step by step as a server does, with the private key of a fresh pair.
TEST(TelegramCrypto, RsaPadOpensWithThePrivateKey) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pair(EVP_RSA_gen(2048));
  const auto key = rsa_key_from_pem(public_pem(pair.get()));
  ASSERT_TRUE(key.has_value());
  const std::string data = random_bytes(96);
  const std::string sealed = rsa_pad_encrypt(data, *key);
  ASSERT_EQ(sealed.size(), 256u);
  const std::string opened = raw_rsa_decrypt(pair.get(), sealed);
  ASSERT_EQ(opened.size(), 256u);
  const std::string encrypted = opened.substr(32);
  std::string temp_key = opened.substr(0, 32);
  const std::string mask = sha256(encrypted);
  for (size_t i = 0; i < 32; ++i) temp_key[i] ^= mask[i];
  const std::string with_hash = aes_ige_decrypt(encrypted, temp_key, std::string(32, '\0'));
  const std::string with_padding(with_hash.rend() - 192, with_hash.rend());
  EXPECT_EQ(with_hash.substr(192), sha256(temp_key + with_padding));
  EXPECT_EQ(with_padding.substr(0, data.size()), data);
  EXPECT_THROW(rsa_pad_encrypt(std::string(145, 'x'), *key), CryptoError);
}

TEST(TelegramCrypto, DhGroupsAndValuesAreChecked) {
  const std::string prime = published_inner_data().dh_prime;
  std::string not_prime = prime;
  not_prime.back() = static_cast<char>(not_prime.back() - 2);
  BIGNUM* plain_prime = BN_new();
  BN_generate_prime_ex(plain_prime, 2048, 0, nullptr, nullptr, nullptr);
  std::string unsafe(256, '\0');
  BN_bn2binpad(plain_prime, reinterpret_cast<unsigned char*>(unsafe.data()), 256);
  BN_free(plain_prime);
  struct Group {
    const char* what;
    std::int32_t g;
    std::string prime;
    bool sound;
  };
  const std::vector<Group> groups = {
      {"g out of the allowed set", 9, prime, false},
      {"a shorter prime", 2, prime.substr(1), false},
      {"not a prime", 4, not_prime, false},
      {"a prime that is not safe", 4, unsafe, false},
  };
  for (const auto& group : groups) EXPECT_EQ(!dh_group_fault(group.g, group.prime).has_value(), group.sound) << group.what;
  // The residue rule against Euler's criterion, g^((p-1)/2) = 1 mod p.
  const std::string half_order = [&] {
    BIGNUM* p = BN_bin2bn(reinterpret_cast<const unsigned char*>(prime.data()), 256, nullptr);
    BN_rshift1(p, p);
    std::string bytes(256, '\0');
    BN_bn2binpad(p, reinterpret_cast<unsigned char*>(bytes.data()), 256);
    BN_free(p);
    return bytes;
  }();
  for (std::int32_t g = 2; g <= 7; ++g) {
    const bool residue = mod_pow(padded_number(g, 1), half_order, prime) == padded_number(1, 256);
    EXPECT_EQ(!dh_group_fault(g, prime).has_value(), residue) << "g = " << g;
  }

  const std::string margin = padded_number(1, 8) + std::string(248, '\0');  // 2^(2048-64)
  std::string just_above = margin;
  just_above.back() = 1;
  struct Value {
    const char* what;
    std::string value;
    bool in_range;
  };
  std::string p_minus_one = prime;
  p_minus_one.back() = static_cast<char>(p_minus_one.back() - 1);
  const std::vector<Value> values = {
      {"one", std::string(1, '\1'), false},
      {"the lower margin", margin, false},
      {"just above the margin", just_above, true},
      {"p - 1", p_minus_one, false},
      {"the published g_a", published_inner_data().g_a, true},
  };
  for (const auto& value : values) EXPECT_EQ(dh_value_in_range(value.value, prime), value.in_range) << value.what;
}

TEST(TelegramCrypto, SrpProofMatchesTheCheckedInVector) {
  const auto proof = srp_proof("tesi 2026", srp_params(), unhex(kSrpA));
  EXPECT_EQ(hex(proof.a_public), kSrpExpectedA);
  EXPECT_EQ(hex(proof.m1), kSrpExpectedM1);
  EXPECT_NE(hex(srp_proof("tesi 2026 ", srp_params(), unhex(kSrpA)).m1), kSrpExpectedM1);
  auto forged = srp_params();
  forged.b_public = std::string(1, '\1');
  EXPECT_THROW(srp_proof("tesi 2026", forged, unhex(kSrpA)), CryptoError);
}

TEST(TelegramCrypto, MessageKeysDependOnDirectionAndText) {
  const std::string auth_key = random_bytes(256);
  const std::string plain = random_bytes(64);
  const auto client_key = message_key(auth_key, plain, true);
  EXPECT_EQ(client_key.size(), 16u);
  EXPECT_NE(client_key, message_key(auth_key, plain, false));
  const auto from_client = message_aes(auth_key, client_key, true);
  const auto from_server = message_aes(auth_key, client_key, false);
  EXPECT_EQ(from_client.key.size(), 32u);
  EXPECT_EQ(from_client.iv.size(), 32u);
  EXPECT_NE(from_client.key, from_server.key);
}

}  // namespace
}  // namespace scriptor::telegram::crypto
