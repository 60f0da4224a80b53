#include "telegram/builtin_pair.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scriptor::telegram {

extern const unsigned char kBuiltinKeyTable[];
extern const std::size_t kBuiltinKeyLength;

namespace {

std::vector<unsigned char> scrambled(const std::vector<unsigned> codes) {
  std::vector<unsigned char> stored;
  for (size_t i = 0; i < codes.size(); ++i) stored.push_back(static_cast<unsigned char>(codes[i] ^ kBuiltinKeyTable[i]));
  return stored;
}

TEST(BuiltinPair, UnscramblingGivesBackEachCodeAsACharacter) {
  struct Case {
    std::vector<unsigned> codes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{'+', '1', '2', '3', '4', '5', '6', '7'}, "+1234567"},
      {{0xe9, 'a'}, "\xc3\xa9" "a"},  // 233 becomes two bytes of UTF-8
      {{0x7f, 0x80, 0xff}, "\x7f\xc2\x80\xc3\xbf"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    const auto stored = scrambled(c.codes);
    EXPECT_EQ(unscramble_builtin(stored.data(), stored.size()), c.text);
  }
  EXPECT_GE(kBuiltinKeyLength, 32u);  // long enough for a 32-character hash
}

}  // namespace
}  // namespace scriptor::telegram
