// The sign-in listener against raw requests sent as a browser would send them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "lib/oauth/oauth_listener.hpp"
#include "support/settled.hpp"

namespace scriptor::oauth {
namespace {

using namespace std::chrono_literals;
using scriptor::testing::settled;
using Clock = std::chrono::steady_clock;

int connect_to(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends raw bytes and reads the whole answer.
std::string exchange(std::uint16_t port, const std::string& request) {
  int fd = connect_to(port);
  if (fd < 0) return "<refused>";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return answer;
}

const std::string kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

struct Run {
  std::vector<std::string> answers;
  Outcome<std::string> outcome;
};

// Starts a loop on a fresh listener, sends the requests one after the other, and waits for it.
Run run(const std::vector<std::string>& requests, Clock::duration limit = 10s) {
  auto listener = open_loopback_listener();
  EXPECT_TRUE(listener) << listener.error();
  const std::uint16_t port = listener.value().port;
  auto loop = std::async(std::launch::async, [socket = std::move(listener.value().socket), limit]() mutable {
    return oauth_accept_loop(std::move(socket), Clock::now() + limit);
  });
  std::vector<std::string> answers;
  for (const auto& request : requests) answers.push_back(exchange(port, request));
  return {answers, loop.get()};
}

std::string body_of(const std::string& answer) { return answer.substr(answer.find("\r\n\r\n") + 4); }

TEST(OAuthListener, AnswersEachRequestAsTheBrowserNeeds) {
  EXPECT_EQ(kNotFound.size(), 64u);
  struct Case {
    std::string request;
    std::string query;  // empty: the wait goes on, the answer is the bare 404
    std::string page_text;
  };
  const std::vector<Case> cases{
      {"GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "", ""},
      {"GET", "", ""},
      {"GET /?barcode=1&terror=2 HTTP/1.1\r\n\r\n", "", ""},
      {"", "", ""},
      {std::string("\xff\xfe GET /?code \xc3", 10), "", ""},
      {"GET /?state=x&code=y HTTP/1.1\r\n\r\n", "state=x&code=y", "Accesso completato"},
      {"GET /?error=access_denied HTTP/1.1\r\n\r\n", "error=access_denied", "Accesso annullato"},
      {"GET\t/?error=x&code=y\u00a0HTTP/1.1\r\n\r\n", "error=x&code=y", "Accesso completato"},
  };
  for (const auto& c : cases) {
    if (c.query.empty()) {
      // A request that does not end the wait, then the redirect that does.
      auto result = run({c.request, "GET /?code=z HTTP/1.1\r\n\r\n"});
      EXPECT_EQ(result.answers[0], kNotFound) << c.request;
      EXPECT_EQ(result.outcome.value(), "code=z") << c.request;
      continue;
    }
    auto result = run({c.request});
    ASSERT_TRUE(result.outcome) << result.outcome.error();
    EXPECT_EQ(result.outcome.value(), c.query);
    const std::string& answer = result.answers[0];
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ")) << answer;
    EXPECT_NE(answer.find("Content-Length: " + std::to_string(body_of(answer).size()) + "\r\nConnection: close\r\n\r\n"), std::string::npos);
    EXPECT_NE(body_of(answer).find(c.page_text), std::string::npos) << c.request;
    EXPECT_TRUE(body_of(answer).starts_with("<!doctype html><html><head><meta charset=utf-8><title>Scriptor</title>"));
  }
}

TEST(OAuthListener, AnOversizedRequestIsAnswered) {
  auto huge = run({std::string(20000, 'A'), "GET /?code=z HTTP/1.1\r\n\r\n"});
  EXPECT_EQ(huge.answers[0], kNotFound);
  EXPECT_EQ(huge.outcome.value(), "code=z");
}

TEST(OAuthListener, WaitsWithinItsBounds) {
  for (auto [asked, waited] : std::vector<std::pair<std::uint64_t, long>>{{0, 10}, {5, 10}, {600, 600}, {5000, 900}}) {
    EXPECT_EQ(wait_bounds(asked).count(), waited) << asked;
  }
}

TEST(OAuthListener, TimesOutAndClosesItsSocket) {
  auto listener = open_loopback_listener();
  ASSERT_TRUE(listener);
  const std::uint16_t port = listener.value().port;
  auto outcome = oauth_accept_loop(std::move(listener.value().socket), Clock::now() + 300ms);
  EXPECT_EQ(outcome.error(), "timeout");
  EXPECT_EQ(connect_to(port), -1);
}

TEST(OAuthListener, TheSlotHoldsOneListenerForOneWait) {
  EXPECT_EQ(settled(oauth_wait(10)).error(), "nessuna attesa in corso");
  auto first = oauth_listen();
  auto second = oauth_listen();
  ASSERT_TRUE(first && second);
  // The second listen closed the first listener.
  EXPECT_EQ(connect_to(first.value()), -1);
  auto waiting = std::async(std::launch::async, [] { return settled(oauth_wait(10)); });
  std::string answer;
  for (int i = 0; i < 50 && (answer = exchange(second.value(), "GET /?code=ok HTTP/1.1\r\n\r\n")) == "<refused>"; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(waiting.get().value(), "code=ok");
  EXPECT_EQ(settled(oauth_wait(10)).error(), "nessuna attesa in corso");
}

}  // namespace
}  // namespace scriptor::oauth
