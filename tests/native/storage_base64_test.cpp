// Strict Base64: only canonical padded text decodes, with the decoder's own texts.
#include <gtest/gtest.h>

#include "lib/base64.hpp"

namespace scriptor {
namespace {

TEST(StrictBase64, NonCanonicalTextIsRefusedWithItsReason) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{
           {"aGk", "Invalid padding."},
           {"aGk==", "Invalid padding."},
           {"aG==", "Invalid last symbol 71, offset 1."},
           {"aGl=", "Invalid last symbol 108, offset 2."},
           {"Zh==", "Invalid last symbol 104, offset 1."},
           {"Z===", "Invalid input length."},
           {"Zm9vY", "Invalid input length."},
           {"====", "Invalid padding."},
           {"aGk=aGk=", "Invalid symbol 61, offset 3."},
           {"Zm=v", "Invalid symbol 61, offset 2."},
           {"Zm9v!A==", "Invalid symbol 33, offset 4."},
           {"Zm9\n", "Invalid symbol 10, offset 3."},
           {"Zg=!", "Invalid symbol 33, offset 3."},
           {"Zm-_", "Invalid symbol 45, offset 2."},  // the URL-safe alphabet is another alphabet
       }) {
    auto decoded = base64_decode(c.text);
    ASSERT_FALSE(decoded) << c.text;
    EXPECT_EQ(decoded.error(), c.error) << c.text;
  }
}

TEST(StrictBase64, CanonicalTextDecodes) {
  EXPECT_EQ(base64_decode("aGk=").value(), "hi");
  EXPECT_EQ(base64_decode("").value(), "");
  EXPECT_EQ(base64_decode("+/+/").value(), "\xFB\xFF\xBF");
}

TEST(StrictBase64, EveryByteValueAndLengthRoundTrips) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7 % 256);
  for (size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 998u, 999u, 1000u}) {
    const std::string part = bytes.substr(0, length);
    const std::string encoded = base64_encode(part);
    EXPECT_EQ(encoded.size() % 4, 0u);
    auto decoded = base64_decode(encoded);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded.value(), part);
  }
}

}  // namespace
}  // namespace scriptor
