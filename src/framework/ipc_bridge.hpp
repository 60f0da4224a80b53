#pragma once
// The page's calls into the shell: script messages with replies, checked for the
// per-launch key and the page origin before they are routed.
#include <webkit2/webkit2.h>

#include <string_view>

namespace scriptor::framework {

class Window;

inline constexpr std::string_view kPageOrigin = "scriptor://localhost/";
inline constexpr const char* kMessageHandler = "scriptor";

void install_page_bridge(Window& window, WebKitUserContentManager* content);

}  // namespace scriptor::framework
