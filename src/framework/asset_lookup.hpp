#pragma once
// Which embedded file answers a request path of the page.
#include <string_view>

#include "framework/embedded.hpp"

namespace scriptor::framework {

// Tries the path, then path + ".html", then path + "/index.html", then "/index.html";
// the empty path and "/" mean "/index.html". Null only when even that is missing.
const EmbeddedFile* find_asset(const EmbeddedBundle& assets, std::string_view path);

}  // namespace scriptor::framework
