#pragma once
// The Content-Security-Policy of the page's documents, assembled from the built-in file
// that lists every source with the reason it is allowed.
#include <string>
#include <string_view>
#include <vector>

#include "lib/outcome.hpp"

namespace scriptor::framework {

struct ContentPolicy {
  std::string header;                       // the Content-Security-Policy value
  std::vector<std::string> frame_origins;   // web origins of frame-src, for the navigation rule
};

// `text` is a JSON object: directive -> { source -> reason }.
Outcome<ContentPolicy> content_policy_from(std::string_view text);

}  // namespace scriptor::framework
