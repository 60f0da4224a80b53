// Test runs send the requests for several services' own hosts to their stand-ins: each entry of
// the list takes its host's connections, and the request still names the real host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/http/http_client.hpp"
#include "support/loopback_http_server.hpp"
#include "support/settled.hpp"

namespace scriptor::http {
namespace {

using scriptor::testing::http_response;
using scriptor::testing::LoopbackHttpServer;
using scriptor::testing::ReceivedRequest;
using scriptor::testing::settled;

TEST(HttpConnectTo, EachHostOfTheListReachesItsOwnStandIn) {
  LoopbackHttpServer groq([](const ReceivedRequest&) { return http_response(200, {}, "groq"); });
  LoopbackHttpServer openai([](const ReceivedRequest&) { return http_response(200, {}, "openai"); });
  // An empty entry between the two, as a list joined with a trailing comma would leave.
  use_connect_to("api.groq.com:80:127.0.0.1:" + std::to_string(groq.port()) + ",,api.openai.com:80:127.0.0.1:" +
                 std::to_string(openai.port()));
  ClientSettings settings;
  settings.user_agent = "t";
  struct Case {
    std::string url;
    std::string body;
    const LoopbackHttpServer& server;
    std::string host;
  };
  for (const Case& c : std::vector<Case>{
           {"http://api.groq.com/openai/v1/audio/transcriptions", "groq", groq, "api.groq.com"},
           {"http://api.openai.com/v1/audio/transcriptions", "openai", openai, "api.openai.com"},
       }) {
    auto result = settled(send(Request{.method = "GET", .url = c.url, .headers = {}, .body = std::nullopt}, settings));
    ASSERT_TRUE(result) << c.url << ": " << result.error();
    EXPECT_EQ(result.value().body, c.body) << c.url;
    ASSERT_EQ(c.server.requests().size(), 1u) << c.url;
    EXPECT_EQ(c.server.requests()[0].header("Host"), c.host) << c.url;
  }
  use_connect_to("");
}

}  // namespace
}  // namespace scriptor::http
