// http_upload_file against an HTTPS server on the loopback interface whose certificate comes
// from a throwaway authority the client is told to trust.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "lib/http/http_client.hpp"
#include "lib/http/http_commands.hpp"
#include "../support/settled.hpp"
#include "../support/temp_dir.hpp"
#include "loopback_tls_server.hpp"

namespace scriptor::http {
namespace {

using scriptor::testing::http_response;
using scriptor::testing::LoopbackTlsServer;
using scriptor::testing::ReceivedRequest;
using scriptor::testing::settled;
using scriptor::testing::TempDir;
using scriptor::testing::TestAuthority;

const TestAuthority& authority() {
  static TestAuthority trusted;
  use_ca_file(trusted.ca_file());
  return trusted;
}

std::string write_file(const TempDir& dir, const std::string& name, const std::string& bytes) {
  auto path = (dir.path() / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string every_byte(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

TEST(HttpUpload, RefusesAnythingButHttpsBeforeTouchingTheFile) {
  for (const char* url : {"http://127.0.0.1/", "HTTPS://127.0.0.1/", "ftp://x/", ""}) {
    EXPECT_EQ(settled(http_upload_file("PUT", url, {}, "/no/such/file")).error(), "URL non valido") << url;
  }
}

TEST(HttpUpload, SendsTheFileWholeAfterItsLengthAndTheHeadersInOrder) {
  LoopbackTlsServer server(authority(), [](const ReceivedRequest& r) { return http_response(200, {}, std::to_string(r.body.size())); });
  TempDir dir;
  const std::string bytes = every_byte(3 << 20);
  auto result = settled(http_upload_file("put", server.url("/upload?id=1"), {{"Content-Type", "audio/wav"}, {"X-B", "2"}}, write_file(dir, "a.wav", bytes)));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value().status, 200);
  auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "PUT");
  EXPECT_EQ(request.target, "/upload?id=1");
  EXPECT_TRUE(request.body == bytes);
  std::vector<std::string> names;
  for (const auto& [name, value] : request.headers) names.push_back(name);
  auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(at("Content-Length"), at("Content-Type"));
  EXPECT_LT(at("Content-Type"), at("X-B"));
  EXPECT_EQ(request.header("Content-Length"), std::to_string(bytes.size()));
}

TEST(HttpUpload, AnswersARedirectInsteadOfFollowingIt) {
  for (int status : {302, 308}) {
    LoopbackTlsServer server(authority(), [status](const ReceivedRequest&) { return http_response(status, {{"Location", "https://elsewhere.example/"}}, "moved"); });
    TempDir dir;
    auto result = settled(http_upload_file("PUT", server.url(), {}, write_file(dir, "a", "abc")));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result.value().status, status);
    EXPECT_EQ(result.value().location, "https://elsewhere.example/");
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

TEST(HttpUpload, FilesThatCannotBeSentAndHeadersThatWouldSplitTheRequestAreRefused) {
  LoopbackTlsServer server(authority(), [](const ReceivedRequest&) { return http_response(200); });
  TempDir dir;
  EXPECT_EQ(settled(http_upload_file("PUT", server.url(), {}, (dir.path() / "missing").string())).error(), "No such file or directory (os error 2)");
  EXPECT_EQ(settled(http_upload_file("PUT", server.url(), {}, dir.path().string())).error(), "Is a directory (os error 21)");
  auto split = settled(http_upload_file("PUT", server.url(), {{"X-A", "1\r\nX-B: 2"}}, write_file(dir, "a", "abc")));
  EXPECT_FALSE(split);
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpUpload, AServerOfAnotherAuthorityIsNotTrusted) {
  authority();
  TestAuthority stranger;
  LoopbackTlsServer server(stranger, [](const ReceivedRequest&) { return http_response(200); });
  TempDir dir;
  auto result = settled(http_upload_file("PUT", server.url(), {}, write_file(dir, "a", "abc")));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with(kNetworkErrorPrefix)) << result.error();
}

}  // namespace
}  // namespace scriptor::http
