/*
 * Decides whether a window may call a service. The checks run from the general to the particular:
 * a known family, then the window's label and the command, and at last, for one command, its
 * argument. The first that fails supplies the error text.
 */
#include "framework/permissions.hpp"

#include <algorithm>

namespace scriptor::framework {
namespace {

constexpr std::string_view kFamilies[] = {"app",  "dialog",    "event", "image",   "menu",  "opener",
                                          "path", "resources", "tray",  "webview", "window"};

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and matching resumes behind it.
      // With `a*bc` on `abbc`, the star first takes nothing, fails at the second `b`, then takes
      // one `b` and matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Status check_service_call(const PermissionSet& permissions, std::string_view label, std::string_view name,
                          const nlohmann::json& args) {
  // A name without a colon counts as a family as a whole.
  const std::string_view family = name.substr(0, name.find(':'));
  if (std::find(std::begin(kFamilies), std::end(kFamilies), family) == std::end(kFamilies))
    return fail("unknown service family `" + std::string(family) + "` in " + std::string(name));
  if (std::find(permissions.windows.begin(), permissions.windows.end(), label) == permissions.windows.end() ||
      !permissions.commands.contains(name))
    return fail(std::string(name) + " not allowed on window " + std::string(label));
  if (name == "opener:open_url") {
    const auto url = args.find("url");
    if (url == args.end() || !url->is_string()) return fail("opener:open_url requires a string `url`");
    const std::string& text = url->get_ref<const std::string&>();
    // With an empty scope no pattern matches, so each address is refused.
    if (std::none_of(permissions.url_scope.begin(), permissions.url_scope.end(),
                     [&](const std::string& pattern) { return glob_match(pattern, text); }))
      return fail("URL not allowed by the opener scope: " + text);
  }
  return success();
}

}  // namespace scriptor::framework
