#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: each connection carries one request,
// answered with whatever raw bytes the handler returns, then closed. Given a byte
// interval, the server trickles its answers one byte at a time, as a crawling network
// would, until the answer is out or the server goes away.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace scriptor::testing {

struct ReceivedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                     [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); })) {
        return value;
      }
    }
    return std::nullopt;
  }
};

// A complete response with Content-Length and "Connection: close".
inline std::string http_response(int status, const std::vector<std::pair<std::string, std::string>>& headers = {},
                                 const std::string& body = "") {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  return out;
}

// Reads one request, head and body, through `read_more`, which appends what arrives and answers
// false when nothing more will.
inline std::optional<ReceivedRequest> read_http_request(const std::function<bool(std::string&)>& read_more) {
  std::string data;
  size_t head_end;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    if (!read_more(data)) return std::nullopt;
  }
  ReceivedRequest request;
  std::string_view head(data.data(), head_end);
  size_t line_end = head.find("\r\n");
  std::string_view request_line = head.substr(0, line_end);
  size_t first_space = request_line.find(' ');
  size_t second_space = request_line.rfind(' ');
  request.method = std::string(request_line.substr(0, first_space));
  request.target = std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
  while (line_end != std::string_view::npos) {
    size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    std::string_view line = head.substr(start, line_end == std::string_view::npos ? std::string_view::npos : line_end - start);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  size_t length = 0;
  if (auto declared = request.header("Content-Length")) length = std::stoull(*declared);
  size_t body_start = head_end + 4;
  while (data.size() < body_start + length) {
    if (!read_more(data)) return std::nullopt;
  }
  request.body = data.substr(body_start, length);
  return request;
}

class LoopbackHttpServer {
 public:
  using Handler = std::function<std::string(const ReceivedRequest&)>;

  // `silent_after`: that many bytes of each answer are sent, then the connection stays open and
  // silent until the server stops (a peer that stalls in the middle of a body).
  explicit LoopbackHttpServer(Handler handler, std::chrono::milliseconds byte_interval = std::chrono::milliseconds(0),
                              std::optional<size_t> silent_after = std::nullopt)
      : handler_(std::move(handler)), byte_interval_(byte_interval), silent_after_(silent_after) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
      throw std::runtime_error("loopback server: cannot listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~LoopbackHttpServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    acceptor_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& worker : workers) worker.join();
  }

  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url(std::string_view path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + std::string(path); }

  std::vector<ReceivedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  void accept_loop() {
    for (;;) {
      int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, connection] { serve(connection); });
    }
  }

  void serve(int connection) {
    auto request = read_request(connection);
    if (request) {
      {
        std::lock_guard lock(mutex_);
        received_.push_back(*request);
      }
      std::string answer = handler_(*request);
      if (silent_after_) answer.resize(std::min(answer.size(), *silent_after_));
      const bool trickles = byte_interval_.count() > 0;
      for (size_t sent = 0; sent < answer.size() && !stopping_;) {
        ssize_t n = ::send(connection, answer.data() + sent, trickles ? 1 : answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
        if (trickles) std::this_thread::sleep_for(byte_interval_);
      }
      while (silent_after_ && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
  }

  static std::optional<ReceivedRequest> read_request(int connection) {
    return read_http_request([connection](std::string& data) { return read_more(connection, data); });
  }

  static bool read_more(int connection, std::string& data) {
    char buffer[65536];
    ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
    return true;
  }

  Handler handler_;
  std::chrono::milliseconds byte_interval_;
  std::optional<size_t> silent_after_;
  std::atomic<bool> stopping_{false};
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<ReceivedRequest> received_;
};

}  // namespace scriptor::testing
