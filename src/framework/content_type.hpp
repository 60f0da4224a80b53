#pragma once
// The Content-Type answered for a served file: by extension, else by its first bytes.
#include <string>
#include <string_view>

namespace scriptor::framework {

std::string content_type_for(std::string_view path, std::string_view leading_bytes);

}  // namespace scriptor::framework
