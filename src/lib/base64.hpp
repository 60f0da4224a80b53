#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding): the form of every binary payload
// exchanged with the page.
#include <string>
#include <string_view>

#include "outcome.hpp"

namespace scriptor {

std::string base64_encode(std::string_view bytes);

// Strict: only canonical padded text decodes. The failure texts are "Invalid symbol B,
// offset N." (B the byte), "Invalid input length.", "Invalid padding." and "Invalid
// last symbol B, offset N." (bits that carry no data are not zero).
Outcome<std::string> base64_decode(std::string_view text);

}  // namespace scriptor
