#pragma once
// Where a navigation of the web view may lead: the page stays on its own origin, web and
// contact addresses belong to the desktop, and nothing else is followed.
#include <string>
#include <string_view>
#include <vector>

namespace scriptor::framework {

enum class NavigationTarget {
  Page,          // a document of the page's own origin
  AllowedFrame,  // an origin the page may show in a frame (never in the main frame)
  Desktop,       // http, https, mailto and tel: the desktop's own handler opens it
  Refused,       // file:, data:, javascript:, about: and every other scheme
};

// `frame_origins` are "https://host[:port]" origins without a trailing slash.
NavigationTarget classify_navigation(std::string_view uri, const std::vector<std::string>& frame_origins);

// Whether a document at `uri` may take the main frame's place: only the page's own. Frames
// the page may show and blobs it made are for its frames and files, never the window's page.
bool may_fill_main_frame(std::string_view uri);

}  // namespace scriptor::framework
