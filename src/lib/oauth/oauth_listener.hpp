#pragma once
// The one-shot listener of a Google sign-in: the system browser is sent back to
// http://127.0.0.1:PORT/?… once consent is given, and the query of that request is all the
// page needs. `oauth_listen` opens the socket, `oauth_wait` waits for the redirect.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/deferred.hpp"
#include "lib/outcome.hpp"
#include "lib/storage/file_io.hpp"

namespace scriptor::oauth {

// Opens a listener on the IPv4 loopback interface and answers its port; an older listener
// whose wait never started is closed.
Outcome<std::uint16_t> oauth_listen();

// Waits, on a thread of its own, for the redirect to the listener and answers its raw query.
Deferred<std::string> oauth_wait(std::uint64_t timeout_secs);

// A listening socket on 127.0.0.1 with the port the system chose.
struct LoopbackListener {
  storage::UniqueFd socket;
  std::uint16_t port;
};
Outcome<LoopbackListener> open_loopback_listener();

// How long a wait may last: 10 s to 900 s.
std::chrono::seconds wait_bounds(std::uint64_t timeout_secs);

// Accepts connections on a listening socket until a request carries the sign-in's answer or
// the deadline passes; the socket is closed in every outcome.
Outcome<std::string> oauth_accept_loop(storage::UniqueFd listener, std::chrono::steady_clock::time_point deadline);

// Whether a query ends the wait: it has a parameter named exactly "code" or "error".
bool answers_sign_in(std::string_view query);

}  // namespace scriptor::oauth
