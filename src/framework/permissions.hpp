#pragma once
// The gate in front of the framework's own services ("family:command" names).
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/outcome.hpp"

namespace scriptor::framework {

struct PermissionSet {
  std::vector<std::string> windows;  // labels the set applies to
  std::set<std::string, std::less<>> commands;
  std::vector<std::string> url_scope;  // glob patterns for opener:open_url ("https://*")
};

// "*" matches any run of characters; everything else literally.
bool glob_match(std::string_view pattern, std::string_view text);

// Accepts a service call of the window `label`, or answers why not.
Status check_service_call(const PermissionSet& permissions, std::string_view label, std::string_view name,
                          const nlohmann::json& args);

}  // namespace scriptor::framework
