#include "telegram/builtin_pair.hpp"

namespace scriptor::telegram {

extern const unsigned char kBuiltinKeyTable[];
extern const std::size_t kBuiltinKeyLength;
extern const unsigned char kBuiltinApiId[];
extern const std::size_t kBuiltinApiIdLength;
extern const unsigned char kBuiltinApiHash[];
extern const std::size_t kBuiltinApiHashLength;

std::string unscramble_builtin(const unsigned char* stored, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length && i < kBuiltinKeyLength; ++i) {
    const unsigned code = stored[i] ^ kBuiltinKeyTable[i];
    if (code < 0x80) {
      text.push_back(static_cast<char>(code));
    } else {
      text.push_back(static_cast<char>(0xc0 | (code >> 6)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    }
  }
  return text;
}

std::string builtin_api_id() { return unscramble_builtin(kBuiltinApiId, kBuiltinApiIdLength); }
std::string builtin_api_hash() { return unscramble_builtin(kBuiltinApiHash, kBuiltinApiHashLength); }

}  // namespace scriptor::telegram
