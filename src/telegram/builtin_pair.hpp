#pragma once
// The deployment's own Telegram application pair, compiled in scrambled (see
// builtin_pair.cpp.in); empty unless the build sets it.
#include <cstddef>
#include <string>

namespace scriptor::telegram {

// Each stored byte combined by exclusive or with the key table's byte at its position,
// appended as the character of that code (0 to 255; from 128 on, two bytes of UTF-8).
std::string unscramble_builtin(const unsigned char* stored, std::size_t length);

std::string builtin_api_id();    // 8 characters when set
std::string builtin_api_hash();  // 32 characters when set

}  // namespace scriptor::telegram
