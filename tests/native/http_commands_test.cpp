// The HTTP proxy commands against a real server on the loopback interface.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "lib/base64.hpp"
#include "lib/http/http_commands.hpp"
#include "support/loopback_http_server.hpp"
#include "support/settled.hpp"

namespace scriptor::http {
namespace {

using scriptor::testing::http_response;
using scriptor::testing::LoopbackHttpServer;
using scriptor::testing::ReceivedRequest;
using scriptor::testing::settled;

std::string echo_method(const ReceivedRequest& request) {
  return http_response(200, {{"Content-Type", "text/plain"}}, request.method);
}

std::string all_bytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

TEST(HttpCommands, MethodIsUpperCasedAndAnyTokenIsSent) {
  LoopbackHttpServer server(echo_method);
  for (auto [given, sent] : {std::pair{"patch", "PATCH"}, {"get", "GET"}, {"PROPFIND", "PROPFIND"}, {"straße", "STRASSE"}}) {
    auto result = settled(http_request(given, server.url(), {}, std::nullopt));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result.value().body, sent);
  }
}

TEST(HttpCommands, BadMethodsAndUrlsAreRefusedBeforeSending) {
  LoopbackHttpServer server(echo_method);
  struct Case { std::string method, url, error; };
  for (const Case& c : std::vector<Case>{
           {"GET", "HTTP://127.0.0.1/", "URL non valido"},
           {"GET", "ftp://127.0.0.1/", "URL non valido"},
           {"GET", " http://127.0.0.1/", "URL non valido"},
           {"", server.url(), "invalid HTTP method"},
           {"GE T", server.url(), "invalid HTTP method"},
           {"GET\r\nX: y", server.url(), "invalid HTTP method"},
       }) {
    auto text = settled(http_request(c.method, c.url, {}, std::nullopt));
    EXPECT_EQ(text.error(), c.error) << c.method << " " << c.url;
    auto binary = settled(http_binary(c.method, c.url, {}, std::nullopt));
    EXPECT_EQ(binary.error(), c.error) << c.method << " " << c.url;
  }
  EXPECT_EQ(settled(fetch_url("HTTPS://example.org/")).error(), "URL non valido");
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpCommands, BareSchemePassesThePrefixTestAndFailsInTheClient) {
  auto result = settled(http_request("GET", "http://", {}, std::nullopt));
  ASSERT_FALSE(result);
  EXPECT_NE(result.error(), "URL non valido");
  EXPECT_FALSE(result.error().empty());
}

TEST(HttpCommands, HeadersGoOutInOrderWithoutClientAdditions) {
  // libcurl asks for "100-continue" before bodies above 1 MiB.
  constexpr size_t kAboveExpectThreshold = 2 << 20;
  LoopbackHttpServer server(echo_method);
  auto result = settled(http_request("POST", server.url("/submit?q=1"), {{"X-One", "1"}, {"X-Rep", "a"}, {"X-Rep", "b"}, {"X-Empty", ""}},
                             std::string(kAboveExpectThreshold, 'x')));
  ASSERT_TRUE(result) << result.error();
  const ReceivedRequest request = server.requests().at(0);
  EXPECT_EQ(request.target, "/submit?q=1");
  EXPECT_EQ(request.header("User-Agent"), "Scriptor (thesis writing app)");
  EXPECT_EQ(request.body.size(), kAboveExpectThreshold);
  EXPECT_FALSE(request.header("Content-Type")) << "no form type is invented for a body";
  EXPECT_FALSE(request.header("Expect")) << "large bodies go out without waiting for 100-continue";
  EXPECT_EQ(request.header("X-Empty"), "");
  std::vector<std::string> repeated;
  for (const auto& [name, value] : request.headers) {
    if (name == "X-One" || name == "X-Rep") repeated.push_back(name + "=" + value);
  }
  EXPECT_EQ(repeated, (std::vector<std::string>{"X-One=1", "X-Rep=a", "X-Rep=b"}));
}

TEST(HttpCommands, CallerContentTypeIsKept) {
  LoopbackHttpServer server(echo_method);
  ASSERT_TRUE(settled(http_request("POST", server.url(), {{"Content-Type", "application/json"}}, std::string("{}"))));
  EXPECT_EQ(server.requests().at(0).header("Content-Type"), "application/json");
}

TEST(HttpCommands, HeaderInjectionIsRefusedAndNothingIsSent) {
  LoopbackHttpServer server(echo_method);
  for (const HeaderList& headers : std::vector<HeaderList>{
           {{"X-Key", "abc\r\nX-Injected: 1"}},
           {{"X-Key", "abc\nX-Injected: 1"}},
           {{"X-Key\r\nX-Injected", "1"}},
           {{"Bad Name", "1"}},
           {{"", "1"}},
       }) {
    EXPECT_FALSE(settled(http_request("GET", server.url(), headers, std::nullopt)));
    EXPECT_FALSE(settled(http_binary("GET", server.url(), headers, std::nullopt)));
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpCommands, BodyAbsentEmptyAndPresent) {
  LoopbackHttpServer server([](const ReceivedRequest& r) {
    return http_response(200, {}, r.header("Content-Length").value_or("none") + ":" + r.body);
  });
  EXPECT_EQ(settled(http_request("POST", server.url(), {}, std::nullopt)).value().body, "none:");
  EXPECT_EQ(settled(http_request("POST", server.url(), {}, std::string())).value().body, "0:");
  EXPECT_EQ(settled(http_request("PUT", server.url(), {}, std::string("città"))).value().body, "6:città");
  EXPECT_EQ(settled(http_binary("POST", server.url(), {}, std::string())).value().base64, base64_encode("0:"));
}

TEST(HttpCommands, NotFoundForEachCommand) {
  LoopbackHttpServer server([](const ReceivedRequest&) {
    return http_response(404, {{"Content-Type", "text/html"}, {"Location", "/elsewhere"}}, "missing");
  });
  auto text = settled(http_request("GET", server.url(), {}, std::nullopt));
  ASSERT_TRUE(text);
  EXPECT_EQ(text.value().status, 404);
  EXPECT_EQ(text.value().body, "missing");
  EXPECT_EQ(text.value().location, "/elsewhere");
  auto binary = settled(http_binary("GET", server.url(), {}, std::nullopt));
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary.value().status, 404);
  EXPECT_EQ(binary.value().content_type, "text/html");
  EXPECT_EQ(binary.value().base64, base64_encode("missing"));
  EXPECT_EQ(settled(fetch_url(server.url())).error(), "HTTP 404");
}

TEST(HttpCommands, DownloadStopsAtItsByteLimit) {
  const std::string body(10000, 'x');
  LoopbackHttpServer announced([&](const ReceivedRequest&) { return http_response(200, {{"Content-Type", "text/plain"}}, body); });
  LoopbackHttpServer unannounced([&](const ReceivedRequest&) { return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body; });
  for (const auto* server : {&announced, &unannounced}) {
    EXPECT_EQ(settled(fetch_url(server->url(), 9999)).error(), "answer too large");
    auto whole = settled(fetch_url(server->url(), 10000));
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(base64_decode(whole.value().base64).value(), body);
  }
}

TEST(HttpCommands, NoContentGivesEmptyBody) {
  LoopbackHttpServer server([](const ReceivedRequest&) { return std::string("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"); });
  auto result = settled(http_request("DELETE", server.url(), {}, std::nullopt));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value().status, 204);
  EXPECT_EQ(result.value().body, "");
  EXPECT_EQ(result.value().location, std::nullopt);
}

// /hop/N redirects to /hop/N-1; /hop/0 answers 201 with a Location of its own.
std::string hop_chain(const ReceivedRequest& r) {
  int n = std::stoi(r.target.substr(5));
  if (n == 0) return http_response(201, {{"Location", "/created/7"}}, "end " + r.method + " " + r.body);
  return http_response(302, {{"Location", "/hop/" + std::to_string(n - 1)}, {"Content-Type", "text/x-hop"}});
}

TEST(HttpCommands, RedirectChainsUpToTenAreFollowed) {
  LoopbackHttpServer server(hop_chain);
  auto ten = settled(http_request("GET", server.url("/hop/10"), {}, std::nullopt));
  ASSERT_TRUE(ten) << ten.error();
  EXPECT_EQ(ten.value().status, 201);
  EXPECT_EQ(ten.value().location, "/created/7");
  EXPECT_EQ(ten.value().body, "end GET ");
  auto eleven = settled(http_request("GET", server.url("/hop/11"), {}, std::nullopt));
  ASSERT_FALSE(eleven);
  EXPECT_NE(eleven.error().find("redirect"), std::string::npos) << eleven.error();
  auto download = settled(fetch_url(server.url("/hop/3")));
  ASSERT_TRUE(download) << download.error();
  EXPECT_EQ(download.value().base64, base64_encode("end GET "));
}

TEST(HttpCommands, FinalResponseHeadersStartFresh) {
  // The redirect carries a Content-Type and the final answer none: the final answer's
  // own (missing) header is what counts.
  LoopbackHttpServer server(hop_chain);
  auto result = settled(http_binary("GET", server.url("/hop/1"), {}, std::nullopt));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value().content_type, "application/octet-stream");
}

TEST(HttpCommands, SeeOtherTurnsPostIntoGetAndTemporaryRedirectKeepsIt) {
  LoopbackHttpServer server([](const ReceivedRequest& r) {
    if (r.target == "/303") return http_response(303, {{"Location", "/hop/0"}});
    if (r.target == "/307") return http_response(307, {{"Location", "/hop/0"}});
    return hop_chain(r);
  });
  auto see_other = settled(http_request("POST", server.url("/303"), {{"Content-Type", "text/plain"}}, std::string("data")));
  ASSERT_TRUE(see_other) << see_other.error();
  EXPECT_EQ(see_other.value().body, "end GET ");
  EXPECT_FALSE(server.requests().back().header("Content-Type"));
  auto temporary = settled(http_request("POST", server.url("/307"), {}, std::string("data")));
  ASSERT_TRUE(temporary) << temporary.error();
  EXPECT_EQ(temporary.value().body, "end POST data");
}

TEST(HttpCommands, RedirectsLeaveOnlyForHttpAndKeepCredentialsHome) {
  LoopbackHttpServer other(echo_method);
  const std::string other_url = other.url("/landing");
  LoopbackHttpServer server([&](const ReceivedRequest& r) {
    if (r.target == "/ftp") return http_response(302, {{"Location", "ftp://127.0.0.1/file"}});
    if (r.target == "/file") return http_response(302, {{"Location", "file:///etc/passwd"}});
    return http_response(302, {{"Location", other_url}});
  });
  for (const char* path : {"/ftp", "/file"}) {
    auto refused = settled(http_request("GET", server.url(path), {}, std::nullopt));
    ASSERT_FALSE(refused) << path;
    EXPECT_NE(refused.error().find("redirect"), std::string::npos) << refused.error();
  }
  auto moved = settled(http_request("GET", server.url("/away"), {{"Authorization", "Bearer secret"}, {"X-Other", "kept"}}, std::nullopt));
  ASSERT_TRUE(moved) << moved.error();
  const ReceivedRequest landed = other.requests().at(0);
  EXPECT_FALSE(landed.header("Authorization"));
  EXPECT_EQ(landed.header("X-Other"), "kept");
}

TEST(HttpCommands, Latin1TextIsReplacedAndBinaryIsExact) {
  const std::string latin1 = "citt\xE0 e caff\xE8";
  LoopbackHttpServer server([&](const ReceivedRequest& r) {
    if (r.target == "/echo") return http_response(200, {{"Content-Type", "application/octet-stream"}}, r.body);
    return http_response(200, {{"Content-Type", "text/plain; charset=iso-8859-1"}}, latin1);
  });
  EXPECT_EQ(settled(http_request("GET", server.url(), {}, std::nullopt)).value().body, "citt\uFFFD e caff\uFFFD");
  EXPECT_EQ(base64_decode(settled(http_binary("GET", server.url(), {}, std::nullopt)).value().base64).value(), latin1);
  EXPECT_EQ(base64_decode(settled(fetch_url(server.url())).value().base64).value(), latin1);

  auto echoed = settled(http_binary("PUT", server.url("/echo"), {}, base64_encode(all_bytes())));
  ASSERT_TRUE(echoed) << echoed.error();
  EXPECT_EQ(server.requests().back().body, all_bytes());
  EXPECT_EQ(base64_decode(echoed.value().base64).value(), all_bytes());
}

TEST(HttpCommands, InvalidBase64BodyFailsBeforeSending) {
  LoopbackHttpServer server(echo_method);
  auto result = settled(http_binary("POST", server.url(), {}, std::string("not base64!")));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Invalid symbol 32, offset 3.");
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpCommands, ContentTypeAndLocationMustBeVisibleAscii) {
  LoopbackHttpServer server([](const ReceivedRequest& r) {
    if (r.target == "/empty") return std::string("HTTP/1.1 200 OK\r\nContent-Type:\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return http_response(200, {{"Content-Type", "text/plain; name=\xC3\xA9"}, {"Location", "/caf\xC3\xA9"}});
  });
  EXPECT_EQ(settled(http_binary("GET", server.url(), {}, std::nullopt)).value().content_type, "application/octet-stream");
  EXPECT_EQ(settled(fetch_url(server.url())).value().content_type, "application/octet-stream");
  EXPECT_EQ(settled(http_request("GET", server.url(), {}, std::nullopt)).value().location, std::nullopt);
  EXPECT_EQ(settled(http_binary("GET", server.url("/empty"), {}, std::nullopt)).value().content_type, "");
}

TEST(HttpCommands, TransportFailuresReadAsNetworkErrors) {
  int unused_port;
  {
    LoopbackHttpServer closed(echo_method);
    unused_port = closed.port();
  }
  const std::string dead = "http://127.0.0.1:" + std::to_string(unused_port) + "/";
  for (const auto& error : {settled(http_request("GET", dead, {}, std::nullopt)).error(), settled(http_binary("GET", dead, {}, std::nullopt)).error(),
                            settled(fetch_url(dead)).error()}) {
    EXPECT_TRUE(error.starts_with(kNetworkErrorPrefix)) << error;
  }
}

// A connection that closes inside the header block is no answer, though libcurl reports it as a
// complete one; a body cut short of its length is no answer either.
TEST(HttpCommands, AnswersCutShortReadAsNetworkErrors) {
  for (const char* cut : {"HTTP/1.1 200 Status\r\nContent-Ty", "HTTP/1.1 200 Status\r\nContent-Length: 10\r\n\r\nabc"}) {
    LoopbackHttpServer server([cut](const ReceivedRequest&) { return std::string(cut); });
    for (const auto& error : {settled(http_request("GET", server.url(), {}, std::nullopt)).error(),
                              settled(http_binary("GET", server.url(), {}, std::nullopt)).error(), settled(fetch_url(server.url())).error()}) {
      EXPECT_TRUE(error.starts_with(kNetworkErrorPrefix)) << cut << ": " << error;
    }
  }
}

TEST(HttpClient, TotalTimeOutEndsAStalledExchangeAsANetworkError) {
  using namespace std::chrono_literals;
  LoopbackHttpServer server([](const ReceivedRequest&) {
    std::this_thread::sleep_for(900ms);
    return http_response(200);
  });
  auto start = std::chrono::steady_clock::now();
  Request request{.method = "GET", .url = server.url(), .headers = {}, .body = std::nullopt};
  auto result = settled(send(request, ClientSettings{.user_agent = "t", .total_timeout = 150ms, .connect_timeout = std::nullopt, .stall_guard = std::nullopt, .max_body_bytes = std::nullopt}));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with(kNetworkErrorPrefix)) << result.error();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 800ms);
}

TEST(HttpClient, StallTimeOutEndsAnExchangeThatStopsMoving) {
  using namespace std::chrono_literals;
  LoopbackHttpServer server([](const ReceivedRequest&) {
    std::this_thread::sleep_for(3500ms);
    return http_response(200);
  });
  auto start = std::chrono::steady_clock::now();
  Request request{.method = "GET", .url = server.url(), .headers = {}, .body = std::nullopt};
  auto result = settled(send(request, ClientSettings{.user_agent = "t", .total_timeout = std::nullopt, .connect_timeout = std::nullopt, .stall_guard = StallGuard{.window = 1s}, .max_body_bytes = std::nullopt}));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with(kNetworkErrorPrefix)) << result.error();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(HttpClient, ConnectTimeOutEndsAConnectionThatIsNeverAccepted) {
  using namespace std::chrono_literals;
  // A listener whose one-place queue is already taken: the kernel drops the next
  // handshake, as a dead host would.
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  int filler = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  auto start = std::chrono::steady_clock::now();
  Request request{.method = "GET", .url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", .headers = {}, .body = std::nullopt};
  auto result = settled(send(request, ClientSettings{.user_agent = "t", .total_timeout = std::nullopt, .connect_timeout = 200ms, .stall_guard = std::nullopt, .max_body_bytes = std::nullopt}));
  auto elapsed = std::chrono::steady_clock::now() - start;
  ::close(filler);
  ::close(listener);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with(kNetworkErrorPrefix)) << result.error();
  EXPECT_LT(elapsed, 5s);
}

TEST(HttpCommands, ResultRecordsUseTheirKeys) {
  nlohmann::json text = HttpTextResult{.status = 404, .body = "b", .location = std::nullopt};
  EXPECT_EQ(text, nlohmann::json::parse(R"({"status":404,"body":"b","location":null})"));
  nlohmann::json binary = HttpBinaryResult{.status = 200, .content_type = "", .base64 = "AA=="};
  EXPECT_EQ(binary, nlohmann::json::parse(R"({"status":200,"content_type":"","base64":"AA=="})"));
  nlohmann::json fetched = FetchUrlResult{.content_type = "text/plain", .base64 = ""};
  EXPECT_EQ(fetched, nlohmann::json::parse(R"({"content_type":"text/plain","base64":""})"));
}

}  // namespace
}  // namespace scriptor::http
