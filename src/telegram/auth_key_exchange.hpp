#pragma once
// Creating an authorisation key with a data centre: req_pq_multi, pq factored, the inner
// data under RSA_PAD with the server key found by fingerprint, then Diffie-Hellman with
// every check on the server's group and values.
#include <asio.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "telegram/crypto.hpp"
#include "telegram/transport.hpp"

namespace scriptor::telegram {

struct NewAuthKey {
  std::string auth_key;  // 256 bytes
  std::int64_t salt = 0;
  std::int32_t server_time = 0;
};

// Throws ProtocolError (or CryptoError) when the server's answers fail a check.
asio::awaitable<NewAuthKey> exchange_auth_key(Transport& transport, const std::vector<crypto::RsaKey>& keys,
                                              std::int32_t dc_id, std::chrono::milliseconds limit);

}  // namespace scriptor::telegram
