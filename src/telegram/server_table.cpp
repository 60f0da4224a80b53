#include "telegram/server_table.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace scriptor::telegram {

extern const char kBuiltinServersJson[];

std::optional<asio::ip::tcp::endpoint> parse_socket_address(std::string_view text) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == text.size()) return std::nullopt;
  std::string host(text.substr(0, colon));
  const std::string port_text(text.substr(colon + 1));
  if (port_text.find_first_not_of("0123456789") != std::string::npos || port_text.size() > 5) return std::nullopt;
  const unsigned long port = std::stoul(port_text);
  if (port > 65535) return std::nullopt;
  const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
  if (bracketed) host = host.substr(1, host.size() - 2);
  asio::error_code error;
  const auto address = asio::ip::make_address(host, error);
  if (error || address.is_v6() != bracketed) return std::nullopt;
  return asio::ip::tcp::endpoint(address, static_cast<unsigned short>(port));
}

std::string format_socket_address(const asio::ip::tcp::endpoint& endpoint) {
  const auto address = endpoint.address();
  const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  return host + ":" + std::to_string(endpoint.port());
}

std::optional<ServerTable> parse_server_table(std::string_view json) {
  try {
    const auto root = nlohmann::json::parse(json);
    ServerTable table;
    for (const auto& dc : root.at("dcs")) {
      ServerAddress entry;
      entry.id = dc.at("id").get<std::int32_t>();
      const auto ipv4 = parse_socket_address(dc.at("ipv4").get<std::string>());
      if (!ipv4 || !ipv4->address().is_v4()) return std::nullopt;
      entry.ipv4 = *ipv4;
      if (dc.contains("ipv6")) {
        entry.ipv6 = parse_socket_address(dc["ipv6"].get<std::string>());
        if (!entry.ipv6) return std::nullopt;
      }
      table.dcs.push_back(entry);
    }
    for (const auto& pem : root.at("rsaPublicKeys")) {
      auto key = crypto::rsa_key_from_pem(pem.get<std::string>());
      if (!key) return std::nullopt;
      table.keys.push_back(std::move(*key));
    }
    if (table.dcs.empty() || table.keys.empty()) return std::nullopt;
    return table;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

const ServerTable& builtin_server_table() {
  static const ServerTable table = [] {
    auto parsed = parse_server_table(kBuiltinServersJson);
    if (!parsed) throw std::logic_error("the built-in Telegram server table does not read");
    return std::move(*parsed);
  }();
  return table;
}

}  // namespace scriptor::telegram
