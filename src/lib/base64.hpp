#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding): the form of every binary payload
// exchanged with the page.
#include <string>
#include <string_view>

#include "outcome.hpp"

namespace scriptor {

std::string base64_encode(std::string_view bytes);

// Refuses anything but canonical padded text: a wrong length, a symbol outside the
// alphabet or padding before the end fails with a text naming the offset.
Outcome<std::string> base64_decode(std::string_view text);

}  // namespace scriptor
