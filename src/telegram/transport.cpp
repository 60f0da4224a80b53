#include "telegram/transport.hpp"

#include <array>
#include <asio/experimental/awaitable_operators.hpp>
#include <optional>
#include <utility>
#include <variant>

#include "telegram/protocol_error.hpp"

namespace scriptor::telegram {
namespace {

using namespace asio::experimental::awaitable_operators;

// The operation's own failure comes back as a value: `||` waits for the first operation
// that succeeds, so a failure thrown inside would otherwise wait for the timer.
template <class T>
asio::awaitable<std::pair<std::optional<T>, std::exception_ptr>> caught(asio::awaitable<T> operation) {
  try {
    T value = co_await std::move(operation);
    co_return std::make_pair(std::optional<T>(std::move(value)), std::exception_ptr());
  } catch (...) {
    co_return std::make_pair(std::optional<T>(), std::current_exception());
  }
}

asio::awaitable<std::exception_ptr> caught(asio::awaitable<void> operation) {
  try {
    co_await std::move(operation);
    co_return std::exception_ptr();
  } catch (...) {
    co_return std::current_exception();
  }
}

// The operation, or a ProtocolError when the timer fires first (the operation is cancelled).
template <class T>
asio::awaitable<T> within(asio::awaitable<T> operation, std::chrono::milliseconds limit, const char* what) {
  asio::steady_timer timer(co_await asio::this_coro::executor, limit);
  auto outcome = co_await (caught(std::move(operation)) || timer.async_wait(asio::use_awaitable));
  if (outcome.index() == 1) throw ProtocolError(std::string(what) + " timed out");
  auto& [value, error] = std::get<0>(outcome);
  if (error) std::rethrow_exception(error);
  co_return std::move(*value);
}

asio::awaitable<void> within(asio::awaitable<void> operation, std::chrono::milliseconds limit, const char* what) {
  asio::steady_timer timer(co_await asio::this_coro::executor, limit);
  auto outcome = co_await (caught(std::move(operation)) || timer.async_wait(asio::use_awaitable));
  if (outcome.index() == 1) throw ProtocolError(std::string(what) + " timed out");
  if (auto error = std::get<0>(outcome)) std::rethrow_exception(error);
}

}  // namespace

asio::awaitable<void> Transport::connect(const asio::ip::tcp::endpoint& endpoint, std::chrono::milliseconds limit) {
  co_await within(socket_.async_connect(endpoint, asio::use_awaitable), limit, "connecting to Telegram");
  socket_.set_option(asio::ip::tcp::no_delay(true));
  greeted_ = false;
}

asio::awaitable<void> Transport::send(std::string_view payload) {
  std::string head;
  if (!greeted_) head.assign("\xee\xee\xee\xee", 4);
  greeted_ = true;
  const auto length = static_cast<std::uint32_t>(payload.size());
  for (int shift = 0; shift < 32; shift += 8) head.push_back(static_cast<char>((length >> shift) & 0xff));
  // The head and the payload in one write, without copying the payload behind the head.
  const std::array<asio::const_buffer, 2> frame = {asio::buffer(head), asio::buffer(payload)};
  co_await asio::async_write(socket_, frame, asio::use_awaitable);
}

asio::awaitable<std::string> Transport::receive(std::chrono::milliseconds limit) {
  auto read = [this]() -> asio::awaitable<std::string> {
    unsigned char header[4];
    co_await asio::async_read(socket_, asio::buffer(header), asio::use_awaitable);
    const std::uint32_t length = header[0] | header[1] << 8 | header[2] << 16 | static_cast<std::uint32_t>(header[3]) << 24;
    // A 4-byte packet is the server's transport error: a negative code such as -404.
    if (length > max_packet_) throw ProtocolError("packet longer than any answer");
    std::string packet(length, '\0');
    co_await asio::async_read(socket_, asio::buffer(packet), asio::use_awaitable);
    if (length == 4) {
      const std::int32_t code = static_cast<std::int32_t>(static_cast<std::uint8_t>(packet[0]) |
                                                          static_cast<std::uint8_t>(packet[1]) << 8 |
                                                          static_cast<std::uint8_t>(packet[2]) << 16 |
                                                          static_cast<std::uint32_t>(static_cast<std::uint8_t>(packet[3])) << 24);
      throw ProtocolError("transport error " + std::to_string(code));
    }
    co_return packet;
  };
  co_return co_await within(read(), limit, "waiting for Telegram");
}

void Transport::close() {
  asio::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

}  // namespace scriptor::telegram
