#pragma once
// Addresses handed to the desktop's own handler (browser, mail, telephony).
#include <string>

#include "lib/outcome.hpp"

namespace scriptor::framework {

class Window;

// Opens `url` with the desktop's default handler when the opener scope allows it.
Status open_with_desktop(Window& window, const std::string& url);

}  // namespace scriptor::framework
