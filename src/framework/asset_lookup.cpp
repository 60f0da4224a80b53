/*
 * Trims trailing slashes and supplies a missing leading one before probing the bundle, so "guide/"
 * is tried as "/guide", "/guide.html" and "/guide/index.html" before the index page.
 */
#include "framework/asset_lookup.hpp"

#include <string>

namespace scriptor::framework {

const EmbeddedFile* find_asset(const EmbeddedBundle& assets, std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string key = "/";
  key += path.starts_with('/') ? path.substr(1) : path;
  if (key != "/") {
    for (const std::string& candidate : {key, key + ".html", key + "/index.html"})
      if (const EmbeddedFile* file = assets.find(candidate)) return file;
  }
  return assets.find("/index.html");
}

}  // namespace scriptor::framework
