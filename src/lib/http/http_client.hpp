#pragma once
// One HTTP exchange over a client built for it alone: redirects followed by hand so
// that every hop is checked, total and connect time-outs, and fixed failure texts.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/outcome.hpp"

namespace scriptor::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method = "GET";  // already an upper-case token
  std::string url;
  HeaderList headers;          // sent in this order; repeated names stay repeated
  std::optional<std::string> body;
};

struct ClientSettings {
  std::string user_agent;
  std::optional<std::chrono::milliseconds> total_timeout;    // the whole exchange, all hops
  std::optional<std::chrono::milliseconds> connect_timeout;  // each connection attempt
  std::optional<std::chrono::seconds> stall_timeout;         // each hop, while no byte moves
};

struct Response {
  unsigned status = 0;
  HeaderList headers;  // of the final response only
  std::string body;

  // The first header of that name (case-insensitive), if any.
  std::optional<std::string> header(std::string_view name) const;
};

inline constexpr int kMaxRedirects = 10;

// Prefix of every failure to reach the server or to carry the exchange through
// (resolution, connection, TLS, time-out, a broken transfer), so callers can tell a
// connection problem from an answer.
inline constexpr std::string_view kNetworkErrorPrefix = "network error: ";

Outcome<Response> send(const Request& request, const ClientSettings& settings);

}  // namespace scriptor::http
