#pragma once
// An HTTPS server on 127.0.0.1 for tests, with a throwaway certificate authority made when
// it starts: the client under test trusts that authority's file, never an unchecked peer. Each
// connection carries one request, answered with the raw bytes the handler returns.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../support/loopback_http_server.hpp"
#include "../support/temp_dir.hpp"

namespace scriptor::testing {

// A certificate authority and a leaf for IP 127.0.0.1 signed by it, made with the openssl tool.
class TestAuthority {
 public:
  TestAuthority() {
    const std::string d = dir_.path().string();
    run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Scriptor-test-CA -keyout " + d + "/ca.key -out " + d + "/ca.pem");
    run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d + "/leaf.key -out " + d + "/leaf.csr");
    run("printf 'subjectAltName=IP:127.0.0.1\\n' > " + d + "/leaf.ext");
    run("openssl x509 -req -in " + d + "/leaf.csr -CA " + d + "/ca.pem -CAkey " + d + "/ca.key -CAcreateserial -days 2 -extfile " + d +
        "/leaf.ext -out " + d + "/leaf.pem");
  }
  std::string ca_file() const { return (dir_.path() / "ca.pem").string(); }
  std::string leaf_certificate() const { return (dir_.path() / "leaf.pem").string(); }
  std::string leaf_key() const { return (dir_.path() / "leaf.key").string(); }

 private:
  static void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
      throw std::runtime_error("the openssl command failed (Debian package \"openssl\"): " + command);
    }
  }
  TempDir dir_;
};

class LoopbackTlsServer {
 public:
  using Handler = std::function<std::string(const ReceivedRequest&)>;

  LoopbackTlsServer(const TestAuthority& authority, Handler handler) : handler_(std::move(handler)) {
    context_ = SSL_CTX_new(TLS_server_method());
    if (!context_ || SSL_CTX_use_certificate_chain_file(context_, authority.leaf_certificate().c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, authority.leaf_key().c_str(), SSL_FILETYPE_PEM) != 1) {
      throw std::runtime_error("TLS server: cannot load the test certificate");
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0) {
      throw std::runtime_error("TLS server: cannot listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~LoopbackTlsServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    acceptor_.join();
    SSL_CTX_free(context_);
  }

  LoopbackTlsServer(const LoopbackTlsServer&) = delete;
  LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

  std::string url(std::string_view path = "/") const { return "https://127.0.0.1:" + std::to_string(port_) + std::string(path); }

  std::vector<ReceivedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  // One connection at a time: the tests send their requests one after the other.
  void accept_loop() {
    for (;;) {
      int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      SSL* tls = SSL_new(context_);
      SSL_set_fd(tls, connection);
      if (SSL_accept(tls) == 1) serve(tls);
      SSL_shutdown(tls);
      SSL_free(tls);
      ::close(connection);
    }
  }

  void serve(SSL* tls) {
    auto request = read_http_request([tls](std::string& data) {
      char buffer[65536];
      int n = SSL_read(tls, buffer, sizeof buffer);
      if (n <= 0) return false;
      data.append(buffer, static_cast<size_t>(n));
      return true;
    });
    if (!request) return;
    {
      std::lock_guard lock(mutex_);
      received_.push_back(*request);
    }
    std::string answer = handler_(*request);
    for (size_t sent = 0; sent < answer.size();) {
      int n = SSL_write(tls, answer.data() + sent, static_cast<int>(answer.size() - sent));
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  Handler handler_;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> received_;
};

}  // namespace scriptor::testing
