#include "telegram/auth_key_exchange.hpp"

#include <chrono>

#include "telegram/mtproto_session.hpp"
#include "telegram/protocol_error.hpp"
#include "telegram/tl_schema.hpp"

namespace scriptor::telegram {
namespace {

template <std::size_t N>
std::array<std::uint8_t, N> random_array() {
  const auto bytes = crypto::random_bytes(N);
  std::array<std::uint8_t, N> out;
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

template <std::size_t N>
std::string as_string(const std::array<std::uint8_t, N>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::int64_t plain_msg_id() {
  using namespace std::chrono;
  const auto now = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return ((now / 1000000000) << 32 | ((now % 1000000000) * (std::int64_t{1} << 32) / 1000000000)) & ~std::int64_t{3};
}

std::uint64_t big_endian_u64(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > 8) throw ProtocolError("pq is not a 64-bit number");
  std::uint64_t value = 0;
  for (unsigned char c : bytes) value = value << 8 | c;
  return value;
}

std::string minimal_big_endian(std::uint64_t value) {
  std::string out;
  for (; value; value >>= 8) out.insert(out.begin(), static_cast<char>(value & 0xff));
  return out;
}

class Exchange {
 public:
  Exchange(Transport& transport, std::chrono::milliseconds limit) : transport_(transport), limit_(limit) {}

  // The method comes by value: GCC 12 mishandles temporaries bound to a coroutine's
  // reference parameters across its suspension.
  template <class Method>
  asio::awaitable<typename Method::Result> call(Method method) {
    const std::string packet = plain_packet(plain_msg_id(), tl::encode(method));
    co_await transport_.send(packet);
    const std::string answer = co_await transport_.receive(limit_);
    const std::string body = open_plain_packet(answer);
    try {
      co_return tl::decode<typename Method::Result>(body);
    } catch (const tl::DecodeError& error) {
      throw ProtocolError(std::string("key exchange: ") + error.what());
    }
  }

 private:
  Transport& transport_;
  std::chrono::milliseconds limit_;
};

void check_nonces(const tl::Int128& nonce, const tl::Int128& server_nonce, const tl::Int128& sent_nonce,
                  const tl::Int128& sent_server_nonce) {
  if (nonce != sent_nonce || server_nonce != sent_server_nonce) throw ProtocolError("key exchange: nonce mismatch");
}

// SHA1(answer) + answer + up to 15 bytes of padding, decrypted; the answer read and checked.
tl::server_DH_inner_data read_inner_data(const std::string& answer_with_hash) {
  if (answer_with_hash.size() < 20) throw ProtocolError("key exchange: answer cut short");
  tl::Reader in(std::string_view(answer_with_hash).substr(20));
  tl::server_DH_inner_data inner;
  try {
    tl::read(in, inner);
  } catch (const tl::DecodeError& error) {
    throw ProtocolError(std::string("key exchange: ") + error.what());
  }
  const std::size_t length = in.position();
  if (in.remaining() >= 16) throw ProtocolError("key exchange: answer padding too long");
  if (crypto::sha1(answer_with_hash.substr(20, length)) != answer_with_hash.substr(0, 20))
    throw ProtocolError("key exchange: answer hash does not match");
  return inner;
}

}  // namespace

asio::awaitable<NewAuthKey> exchange_auth_key(Transport& transport, const std::vector<crypto::RsaKey>& keys,
                                              std::int32_t dc_id, std::chrono::milliseconds limit) {
  Exchange exchange(transport, limit);
  const auto nonce = random_array<16>();
  const tl::req_pq_multi ask_pq{nonce};
  const auto pq_answer = co_await exchange.call(ask_pq);
  const auto res_pq = std::get<tl::resPQ>(pq_answer.value);
  if (res_pq.nonce != nonce) throw ProtocolError("key exchange: nonce mismatch");
  const crypto::RsaKey* key = nullptr;
  for (const auto fingerprint : res_pq.server_public_key_fingerprints)
    for (const auto& known : keys)
      if (known.fingerprint == fingerprint && !key) key = &known;
  if (!key) throw ProtocolError("key exchange: the server offers no known public key");

  const std::uint64_t pq = big_endian_u64(res_pq.pq);
  const std::uint64_t p = crypto::smaller_factor(pq);
  if (p < 2 || pq % p != 0) throw ProtocolError("key exchange: pq does not factor");
  const auto new_nonce = random_array<32>();
  const tl::p_q_inner_data_dc inner{res_pq.pq, minimal_big_endian(p), minimal_big_endian(pq / p), nonce,
                                    res_pq.server_nonce, new_nonce, dc_id};
  const tl::req_DH_params ask_dh{nonce, res_pq.server_nonce, inner.p, inner.q, key->fingerprint,
                                 crypto::rsa_pad_encrypt(tl::encode(tl::P_Q_inner_data{inner}), *key)};
  const auto params = co_await exchange.call(ask_dh);
  const auto& ok = std::get<tl::server_DH_params_ok>(params.value);
  check_nonces(ok.nonce, ok.server_nonce, nonce, res_pq.server_nonce);
  if (ok.encrypted_answer.size() % 16 != 0) throw ProtocolError("key exchange: answer of a wrong length");

  const auto aes = crypto::exchange_aes(as_string(new_nonce), as_string(res_pq.server_nonce));
  const auto dh = read_inner_data(crypto::aes_ige_decrypt(ok.encrypted_answer, aes.key, aes.iv));
  check_nonces(dh.nonce, dh.server_nonce, nonce, res_pq.server_nonce);
  if (auto fault = crypto::dh_group_fault(dh.g, dh.dh_prime)) throw ProtocolError("key exchange: " + *fault);
  if (dh.g_a.size() > 256 || !crypto::dh_value_in_range(dh.g_a, dh.dh_prime))
    throw ProtocolError("key exchange: the server's g_a is out of range");

  std::string g_b, b;
  do {
    b = crypto::random_bytes(256);
    g_b = crypto::mod_pow(crypto::padded_number(static_cast<std::uint64_t>(dh.g), 1), b, dh.dh_prime);
  } while (!crypto::dh_value_in_range(g_b, dh.dh_prime));
  std::string auth_key = crypto::mod_pow(dh.g_a, b, dh.dh_prime);

  const std::string client_data =
      tl::encode(tl::Client_DH_Inner_Data{tl::client_DH_inner_data{nonce, res_pq.server_nonce, 0, g_b}});
  std::string with_hash = crypto::sha1(client_data) + client_data;
  with_hash += crypto::random_bytes((16 - with_hash.size() % 16) % 16);
  const tl::set_client_DH_params offer{nonce, res_pq.server_nonce, crypto::aes_ige_encrypt(with_hash, aes.key, aes.iv)};
  const auto answer = co_await exchange.call(offer);
  const auto* gen_ok = std::get_if<tl::dh_gen_ok>(&answer.value);
  if (!gen_ok) throw ProtocolError("key exchange: the server refused the key");
  check_nonces(gen_ok->nonce, gen_ok->server_nonce, nonce, res_pq.server_nonce);
  const std::string aux_hash = crypto::sha1(auth_key).substr(0, 8);
  const std::string expected = crypto::sha1(as_string(new_nonce) + '\x01' + aux_hash).substr(4, 16);
  if (as_string(gen_ok->new_nonce_hash1) != expected) throw ProtocolError("key exchange: new_nonce_hash1 does not match");

  std::int64_t salt = 0;
  for (int i = 7; i >= 0; --i) salt = salt << 8 | static_cast<std::uint8_t>(new_nonce[i] ^ res_pq.server_nonce[i]);
  co_return NewAuthKey{std::move(auth_key), salt, dh.server_time};
}

}  // namespace scriptor::telegram
