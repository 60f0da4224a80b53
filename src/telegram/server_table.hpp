#pragma once
// The data centres and server keys a client may talk to: Telegram's published table built
// in (servers.json), or a test's table that replaces it whole.
#include <asio.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "telegram/crypto.hpp"

namespace scriptor::telegram {

struct ServerAddress {
  std::int32_t id = 0;
  asio::ip::tcp::endpoint ipv4;
  std::optional<asio::ip::tcp::endpoint> ipv6;
};

struct ServerTable {
  std::vector<ServerAddress> dcs;
  std::vector<crypto::RsaKey> keys;
};

// "192.0.2.1:443" or "[2001:db8::a]:443"; none when the text is no such address.
std::optional<asio::ip::tcp::endpoint> parse_socket_address(std::string_view text);
std::string format_socket_address(const asio::ip::tcp::endpoint& endpoint);

// {dcs:[{id, ipv4, ipv6?}], rsaPublicKeys:[PEM]}; none when it does not read, a key or an
// address included.
std::optional<ServerTable> parse_server_table(std::string_view json);
const ServerTable& builtin_server_table();

}  // namespace scriptor::telegram
