/*
 * Checks the policy document and builds the header in the same pass. The first bad entry ends it
 * with an error, so a partly built policy is not returned. Reasons are required but do not reach
 * the header.
 */
#include "framework/content_policy.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace scriptor::framework {
namespace {

bool is_directive_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

// A source is one token of the header: no separator may split or end it early.
bool is_source(std::string_view source) {
  return !source.empty() && source.find_first_of(" \t\r\n;,") == std::string_view::npos;
}

}  // namespace

Outcome<ContentPolicy> content_policy_from(std::string_view text) {
  // The ordered type keeps the directives in file order. With exceptions off, malformed text
  // yields a discarded value, which the object check below rejects.
  const auto policy = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!policy.is_object() || policy.empty()) return fail("the content security policy must be an object of directives");
  ContentPolicy result;
  for (const auto& [directive, sources] : policy.items()) {
    if (!is_directive_name(directive)) return fail("not a directive name: " + directive);
    if (!sources.is_object() || sources.empty())
      return fail(directive + " must map each source to the reason it is allowed");
    if (!result.header.empty()) result.header += "; ";
    result.header += directive;
    for (const auto& [source, reason] : sources.items()) {
      if (!is_source(source)) return fail("not a source of " + directive + ": \"" + source + "\"");
      if (!reason.is_string() || reason.get_ref<const std::string&>().empty())
        return fail(directive + " " + source + " needs its reason");
      // "img-src" with the sources "'self'" and "data:" becomes "img-src 'self' data:".
      result.header += " " + source;
      // Sources such as "'self'" stay in the header only, as they are not web origins.
      if (directive == "frame-src" && (source.starts_with("https://") || source.starts_with("http://")))
        result.frame_origins.push_back(source);
    }
  }
  return result;
}

}  // namespace scriptor::framework
