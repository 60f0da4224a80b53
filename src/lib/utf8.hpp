#pragma once
// UTF-8 well-formedness (no overlong forms, no surrogates, nothing above U+10FFFF).
#include <string>
#include <string_view>

namespace scriptor {

bool is_valid_utf8(std::string_view bytes);

// Decodes UTF-8, replacing each ill-formed sequence (maximal subpart) with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace scriptor
