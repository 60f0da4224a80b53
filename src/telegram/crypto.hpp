#pragma once
// The cryptography of the protocol over OpenSSL: hashes, AES-256 in IGE mode (built on
// ECB blocks, the one-call IGE being deprecated), the padded RSA of the key exchange, the
// Diffie-Hellman checks, the per-message keys and the two-step password proof.
// Big numbers travel as big-endian byte strings, as on the wire.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace scriptor::telegram::crypto {

class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string sha1(std::string_view data);
std::string sha256(std::string_view data);
std::string random_bytes(std::size_t count);

// `iv` holds 32 bytes: the previous cipher block, then the previous plain block.
// The data's length must be a multiple of 16.
std::string aes_ige_encrypt(std::string_view data, std::string_view key, std::string_view iv);
std::string aes_ige_decrypt(std::string_view data, std::string_view key, std::string_view iv);
// The same over `size` bytes at `data`, replaced by their result.
void aes_ige_encrypt_in_place(char* data, std::size_t size, std::string_view key, std::string_view iv);
void aes_ige_decrypt_in_place(char* data, std::size_t size, std::string_view key, std::string_view iv);

struct RsaKey {
  std::string modulus;   // big-endian, no leading zeros
  std::string exponent;
  std::int64_t fingerprint = 0;  // lower 64 bits of SHA1 of the TL-serialised key
};
// A PEM "RSA PUBLIC KEY" (PKCS#1) or "PUBLIC KEY" block; none when it does not read.
std::optional<RsaKey> rsa_key_from_pem(std::string_view pem);
// The key exchange's RSA_PAD of at most 144 bytes of inner data: 256 bytes.
std::string rsa_pad_encrypt(std::string_view data, const RsaKey& key);

// The smaller factor of a product of two primes.
std::uint64_t smaller_factor(std::uint64_t pq);

// Why a server's DH group is refused, or none when it is sound: a 2048-bit safe prime for
// which g generates the subgroup of order (p-1)/2.
std::optional<std::string> dh_group_fault(std::int32_t g, std::string_view prime);
// 1 < value < p-1, and at least 2^(2048-64) away from both ends.
bool dh_value_in_range(std::string_view value, std::string_view prime);
// base^exponent mod modulus, left-padded to the modulus's length.
std::string mod_pow(std::string_view base, std::string_view exponent, std::string_view modulus);
// g as a big-endian number of `width` bytes.
std::string padded_number(std::uint64_t value, std::size_t width);

// The key exchange's temporary AES key and IV from the new and the server nonce.
struct AesParams {
  std::string key;
  std::string iv;
};
AesParams exchange_aes(std::string_view new_nonce, std::string_view server_nonce);

// MTProto 2.0: the message key of a plain text with its padding, and the AES key and IV
// derived from it; `from_client` picks the auth-key offsets of each direction.
std::string message_key(std::string_view auth_key, std::string_view padded_plain, bool from_client);
AesParams message_aes(std::string_view auth_key, std::string_view msg_key, bool from_client);
// auth_key_id: the lower 64 bits of SHA1(auth_key).
std::int64_t auth_key_id(std::string_view auth_key);

// The two-step password proof (SRP over SHA-256 with PBKDF2-HMAC-SHA512 x 100000).
struct SrpProof {
  std::string a_public;  // A
  std::string m1;
};
struct SrpParams {
  std::string salt1;
  std::string salt2;
  std::int32_t g = 0;
  std::string prime;
  std::string b_public;  // the server's g_b
};
// Throws CryptoError when the server's numbers fail their checks. `a` is the client's
// secret (256 random bytes; fixed in tests).
SrpProof srp_proof(std::string_view password, const SrpParams& params, std::string_view a);

}  // namespace scriptor::telegram::crypto
