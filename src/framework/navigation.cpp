/*
 * Sorts an address by its beginning: the page's own origin and its blobs first, then web addresses
 * by their origin, then the contact schemes, with refusal as the last resort. The main frame has a
 * stricter test of its own, which accepts neither blobs nor frame origins.
 */
#include "framework/navigation.hpp"

#include <algorithm>
#include <cctype>

#include "framework/ipc_bridge.hpp"

namespace scriptor::framework {
namespace {

// Schemes ignore case, so they are compared in lower case; an address without a colon gives an
// empty scheme and ends up refused.
std::string lower_scheme(std::string_view uri) {
  const size_t colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

// "scheme://authority" of a hierarchical address, or empty.
std::string_view origin_of(std::string_view uri) {
  const size_t start = uri.find("://");
  if (start == std::string_view::npos) return {};
  // The search starts behind the `://`, whose own slashes would otherwise end the origin.
  const size_t end = uri.find_first_of("/?#", start + 3);
  return uri.substr(0, end);
}

}  // namespace

NavigationTarget classify_navigation(std::string_view uri, const std::vector<std::string>& frame_origins) {
  // Blobs the page made itself are its own, for its frames (never its main frame).
  if (uri.starts_with(kPageOrigin) || (uri.starts_with("blob:") && uri.substr(5).starts_with(kPageOrigin)))
    return NavigationTarget::Page;
  const std::string scheme = lower_scheme(uri);
  if (scheme == "http" || scheme == "https") {
    const std::string_view origin = origin_of(uri);
    if (std::find(frame_origins.begin(), frame_origins.end(), origin) != frame_origins.end())
      return NavigationTarget::AllowedFrame;
    return NavigationTarget::Desktop;
  }
  if (scheme == "mailto" || scheme == "tel") return NavigationTarget::Desktop;
  return NavigationTarget::Refused;
}

bool may_fill_main_frame(std::string_view uri) { return uri.starts_with(kPageOrigin); }

}  // namespace scriptor::framework
