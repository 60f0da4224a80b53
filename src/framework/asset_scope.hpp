#pragma once
// Which local files the page may read through the asset protocol.
#include <string>
#include <string_view>
#include <vector>

#include "lib/outcome.hpp"

namespace scriptor::framework {

// Path glob: "*" matches within one component, "**" across components.
bool path_glob_match(std::string_view pattern, std::string_view path);

// Patterns such as "$APPDATA/models/**" ($APPDATA, $APPLOCALDATA, $APPCACHE, $APPCONFIG,
// $HOME, $TEMP), expanded for the application `identifier`.
class AssetScope {
 public:
  AssetScope(std::vector<std::string> patterns, std::string identifier);

  // The canonical path (links and ".." resolved) of an existing file inside the scope.
  Outcome<std::string> resolve(std::string_view path) const;

 private:
  std::vector<std::string> patterns_;
  std::string identifier_;
};

}  // namespace scriptor::framework
