#include <gtest/gtest.h>

#include "lib/base64.hpp"

namespace scriptor {
namespace {

TEST(Base64, KnownVectorsRoundTrip) {
  using namespace std::string_literals;
  for (const auto& [bytes, encoded] : {std::pair{""s, ""s}, {"f"s, "Zg=="s}, {"fo"s, "Zm8="s}, {"foo"s, "Zm9v"s},
                                       {"foobar"s, "Zm9vYmFy"s}, {"\xFF\xFE\x00"s, "//4A"s}}) {
    EXPECT_EQ(base64_encode(bytes), encoded);
    EXPECT_EQ(base64_decode(encoded).value(), bytes);
  }
}

TEST(Base64, MalformedTextIsRefused) {
  for (const char* text : {"Zg=", "Zg", "Z===", "====", "Zm=v", "Zm9v!A==", "Zm 9v", "Zg==Zg=="}) {
    auto decoded = base64_decode(text);
    EXPECT_FALSE(decoded) << text;
    if (!decoded) {
      EXPECT_TRUE(decoded.error().starts_with("Invalid")) << decoded.error();
    }
  }
}

}  // namespace
}  // namespace scriptor
