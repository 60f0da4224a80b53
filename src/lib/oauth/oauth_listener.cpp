#include "oauth_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "lib/storage/file_io.hpp"
#include "lib/storage/os_error.hpp"
#include "lib/utf8.hpp"

namespace scriptor::oauth {
namespace {

using storage::last_os_failure;
using storage::UniqueFd;
using Clock = std::chrono::steady_clock;

constexpr int kBacklog = 128;
constexpr auto kAcceptPoll = std::chrono::milliseconds(120);
constexpr auto kReceiveTimeout = std::chrono::seconds(5);
constexpr std::size_t kLargestRequest = 8192;
constexpr char kPoisoned[] = "poisoned lock: another task failed inside";
constexpr char kNoWait[] = "nessuna attesa in corso";
constexpr char kNotFound[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr char kCompleted[] =
    "Accesso completato: puoi chiudere questa scheda e tornare a Scriptor.<br>Signed in: you can close this tab and return to "
    "Scriptor.";
constexpr char kCancelled[] = "Accesso annullato. Torna a Scriptor.<br>Sign-in cancelled. Return to Scriptor.";

// The listening socket between `oauth_listen` and `oauth_wait`. The mutex is held only to
// swap the socket in or out; a holder that failed inside marks the slot, which then answers
// as a poisoned lock would.
struct ListenerSlot {
  std::mutex mutex;
  std::optional<UniqueFd> socket;
  bool failed = false;
};

ListenerSlot& listener_slot() {
  static ListenerSlot slot;
  return slot;
}

// Runs `swap` on the slot under its lock; a throw inside marks the slot failed for good.
template <class F>
auto with_slot(F swap) -> Outcome<decltype(swap(listener_slot().socket))> {
  ListenerSlot& slot = listener_slot();
  std::lock_guard lock(slot.mutex);
  if (slot.failed) return fail(kPoisoned);
  try {
    return swap(slot.socket);
  } catch (...) {
    slot.failed = true;
    return fail(kPoisoned);
  }
}

}  // namespace

Outcome<LoopbackListener> open_loopback_listener() {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) return last_os_failure();
  int on = 1;
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return last_os_failure();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return last_os_failure();
  if (::listen(socket.get(), kBacklog) != 0) return last_os_failure();
  socklen_t length = sizeof address;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return last_os_failure();
  return LoopbackListener{.socket = std::move(socket), .port = ntohs(address.sin_port)};
}

namespace {

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::string result_page(std::string_view message) {
  return std::string(
             "<!doctype html><html><head><meta charset=utf-8><title>Scriptor</title></head><body style=\"font:16px "
             "system-ui;background:#FDFBF0;color:#1F2937;display:grid;place-items:center;height:90vh\"><div "
             "style=\"text-align:center\"><h1 style=\"font-family:Georgia,serif\">Scriptor</h1><p>") +
         std::string(message) + "</p></div></body></html>";
}

// One code point of valid UTF-8 at `at`, with its length in bytes.
std::pair<char32_t, std::size_t> decode_at(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (at + length > text.size()) return {lead, 1};
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
  return {code, length};
}

bool is_space(char32_t c) {
  return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The second whitespace-separated token of a request (the target), any Unicode white space
// counted; empty when there is none.
std::string request_target(const std::string& text) {
  std::vector<std::string> tokens;
  std::string current;
  for (std::size_t i = 0; i < text.size() && tokens.size() < 2;) {
    auto [code, length] = decode_at(text, i);
    if (is_space(code)) {
      if (!current.empty()) tokens.push_back(std::exchange(current, {}));
    } else {
      current.append(text, i, length);
    }
    i += length;
  }
  if (tokens.size() < 2 && !current.empty()) tokens.push_back(current);
  return tokens.size() >= 2 ? tokens[1] : std::string();
}

std::string query_of(const std::string& target) {
  auto mark = target.find('?');
  return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

// Reads one request from a connection and answers it: the query when it ends the wait.
std::optional<std::string> serve(int connection) {
  int flags = ::fcntl(connection, F_GETFL);
  if (flags >= 0) ::fcntl(connection, F_SETFL, flags & ~O_NONBLOCK);
  timeval timeout{.tv_sec = kReceiveTimeout.count(), .tv_usec = 0};
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string buffer(kLargestRequest, '\0');
  ssize_t received = ::recv(connection, buffer.data(), buffer.size(), 0);
  buffer.resize(received > 0 ? static_cast<std::size_t>(received) : 0);
  std::string query = query_of(request_target(utf8_lossy(buffer)));
  if (!answers_sign_in(query)) {
    send_all(connection, std::string_view(kNotFound, sizeof kNotFound - 1));
    return std::nullopt;
  }
  bool completed = false;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    std::string_view pair = std::string_view(query).substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (pair.substr(0, pair.find('=')) == "code") completed = true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string page = result_page(completed ? kCompleted : kCancelled);
  send_all(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(page.size()) +
                           "\r\nConnection: close\r\n\r\n" + page);
  return query;
}

}  // namespace

bool answers_sign_in(std::string_view query) {
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    std::string_view pair = query.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string_view name = pair.substr(0, pair.find('='));
    if (name == "code" || name == "error") return true;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

std::chrono::seconds wait_bounds(std::uint64_t timeout_secs) {
  return std::chrono::seconds(std::clamp<std::uint64_t>(timeout_secs, 10, 900));
}

Outcome<std::uint16_t> oauth_listen() {
  auto listener = open_loopback_listener();
  if (!listener) return listener.failure();
  return with_slot([&](std::optional<UniqueFd>& held) {
    held.reset();
    held.emplace(std::move(listener.value().socket));
    return listener.value().port;
  });
}

Outcome<std::string> oauth_accept_loop(UniqueFd listener, Clock::time_point deadline) {
  int flags = ::fcntl(listener.get(), F_GETFL);
  if (flags < 0 || ::fcntl(listener.get(), F_SETFL, flags | O_NONBLOCK) != 0) return last_os_failure();
  while (true) {
    if (Clock::now() > deadline) return fail("timeout");
    UniqueFd connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        std::this_thread::sleep_for(kAcceptPoll);
        continue;
      }
      return last_os_failure();
    }
    if (auto query = serve(connection.get())) return *query;
  }
}

Deferred<std::string> oauth_wait(std::uint64_t timeout_secs) {
  auto taken = with_slot([](std::optional<UniqueFd>& held) { return std::exchange(held, std::nullopt); });
  if (!taken) return taken.failure();
  if (!taken.value()) return fail(kNoWait);
  auto socket = std::make_shared<UniqueFd>(std::move(*taken.value()));
  const auto deadline = Clock::now() + wait_bounds(timeout_secs);
  // A wait may last fifteen minutes: it has a thread of its own, so that it holds no worker of
  // the run time that other commands need.
  return Deferred<std::string>::later([socket, deadline](Deferred<std::string>::Settle settle) {
    std::thread([socket, deadline, settle = std::move(settle)] { settle(oauth_accept_loop(std::move(*socket), deadline)); }).detach();
  });
}

}  // namespace scriptor::oauth
