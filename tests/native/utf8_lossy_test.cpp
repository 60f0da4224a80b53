#include <gtest/gtest.h>

#include "lib/utf8.hpp"

namespace scriptor {
namespace {

TEST(Utf8Lossy, EachMaximalIllFormedSubpartBecomesOneReplacement) {
  struct Case { std::string bytes, text; };
  for (const Case& c : std::vector<Case>{
           {"plain ascii", "plain ascii"},
           {"citt\xC3\xA0 \xF0\x9F\x98\x80", "citt\u00E0 \U0001F600"},
           {"caff\xE8 latte", "caff\uFFFD latte"},   // Latin-1 byte
           {"\xE2\x82", "\uFFFD"},                     // truncated three-byte sequence: one subpart
           {"\xC0\xAF", "\uFFFD\uFFFD"},               // overlong lead is never valid
           {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},     // surrogate
           {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
           {"\xF0\x9F\x98 x", "\uFFFD x"},
       }) {
    EXPECT_EQ(utf8_lossy(c.bytes), c.text);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text);
  }
}

}  // namespace
}  // namespace scriptor
