#pragma once
// One HTTP exchange: redirects followed by hand so that every hop is checked, total and
// connect time-outs, a stall guard, and fixed failure texts. The exchange runs on the
// transfer thread and holds no thread while it waits on the server.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/deferred.hpp"

namespace scriptor::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A body read from an open file while it is sent, never held whole; the file may not change
// size meanwhile.
struct FileBody {
  std::shared_ptr<const int> fd;  // owned elsewhere; kept open while the request lives
  std::uint64_t size = 0;
};

// Takes the body of a 2xx answer piece by piece, on the transfer thread, instead of
// Response::body; `length` is the announced Content-Length. Answering false ends the transfer.
using BodySink = std::function<bool(std::string_view piece, std::optional<std::uint64_t> length)>;

struct Request {
  std::string method = "GET";  // already an upper-case token
  std::string url;
  HeaderList headers;          // sent in this order; repeated names stay repeated
  std::optional<std::string> body;
  std::optional<FileBody> file_body = std::nullopt;  // instead of `body`
  BodySink body_sink = nullptr;                        // streams a 2xx body elsewhere
};

// Ends a hop whose speed stays below `min_bytes_per_second` for a whole `window`: a
// server that stops sending, and one that trickles a few bytes at a time.
struct StallGuard {
  std::chrono::seconds window;
  long min_bytes_per_second = 1;
};

struct ClientSettings {
  std::string user_agent;
  std::optional<std::chrono::milliseconds> total_timeout;    // the whole exchange, all hops
  std::optional<std::chrono::milliseconds> connect_timeout;  // each connection attempt
  std::optional<StallGuard> stall_guard;                     // each hop
  std::optional<std::size_t> max_body_bytes;                 // each hop's body, announced or received
  bool https_only = false;                                   // refuse every other scheme, redirects included
  bool follow_redirects = true;                              // false: a 3xx is the answer
  std::function<bool(const std::string& target)> allow_redirect = nullptr;  // each redirect target, when given
};

// Test runs only: the certificate authorities every HTTPS client trusts instead of the system's.
void use_ca_file(std::string path);
// Test runs only: connections for these "host:port:connect-host:connect-port" entries (comma
// separated) go to the stand-in instead, the URL and the certificate check unchanged.
void use_connect_to(std::string_view entries);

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

// The failure of an exchange whose answer grows past `max_body_bytes`.
inline constexpr std::string_view kBodyTooLarge = "answer too large";

// The failure of an exchange whose body sink refused a piece.
inline constexpr std::string_view kBodyNotStored = "the answer could not be stored";

// Settles on a worker of the run time, never on the transfer thread, so that what the
// caller does with the response holds up no other transfer.
Deferred<Response> send(Request request, ClientSettings settings);

}  // namespace scriptor::http
