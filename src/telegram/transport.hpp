#pragma once
// TCP with the intermediate framing: 0xeeeeeeee once, then each packet as its 4-byte
// little-endian length and its bytes. Every wait is bounded by the limits; a wait that
// runs out fails with a text that says it "timed out".
#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace scriptor::telegram {

struct Limits {
  std::chrono::milliseconds connect{10000};
  std::chrono::milliseconds request{30000};
  std::size_t max_packet = 16u << 20;
};

class Transport {
 public:
  Transport(asio::any_io_executor executor, std::size_t max_packet) : socket_(executor), max_packet_(max_packet) {}

  asio::awaitable<void> connect(const asio::ip::tcp::endpoint& endpoint, std::chrono::milliseconds limit);
  asio::awaitable<void> send(std::string_view payload);
  // One whole packet within `limit`.
  asio::awaitable<std::string> receive(std::chrono::milliseconds limit);
  void close();
  bool is_open() const { return socket_.is_open(); }

 private:
  asio::ip::tcp::socket socket_;
  std::size_t max_packet_;
  bool greeted_ = false;
};

}  // namespace scriptor::telegram
