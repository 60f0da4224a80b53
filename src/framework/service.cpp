/*
 * Gives service handlers their common tools: an answer that settles the page's request, and
 * readers for JSON arguments. string_arg and strings_arg report a bad argument as an error, while
 * the other two treat a wrong type like a missing key.
 */
#include "framework/service.hpp"

namespace scriptor::framework {

void ServiceCall::answer(Outcome<nlohmann::json> result) const {
  // Success resolves and failure rejects, so a handler can pass on an outcome as it is.
  if (result) invocation.resolver->resolve(std::move(result.value()));
  else invocation.resolver->reject(result.error());
}

Outcome<std::string> string_arg(const nlohmann::json& args, const char* key) {
  const auto found = args.find(key);
  // An explicit null counts as missing, not as a wrong type.
  if (found == args.end() || found->is_null()) return fail(std::string("missing required key ") + key);
  if (!found->is_string()) return fail(std::string("invalid args `") + key + "`: expected a string");
  return found->get<std::string>();
}

std::optional<std::string> optional_string_arg(const nlohmann::json& args, const char* key) {
  const auto found = args.find(key);
  if (found == args.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

bool bool_arg(const nlohmann::json& args, const char* key, bool fallback) {
  const auto found = args.find(key);
  return found != args.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

Outcome<std::vector<std::string>> strings_arg(const nlohmann::json& args, const char* key) {
  const auto found = args.find(key);
  if (found == args.end()) return fail(std::string("missing required key ") + key);
  std::vector<std::string> out;
  if (found->is_array())
    for (const auto& item : *found)
      if (item.is_string()) out.push_back(item.get<std::string>());
  // Items that are no strings were skipped above, so a shorter result reveals them: `["a", 1]`
  // gives 1 against 2. An empty array passes.
  if (!found->is_array() || out.size() != found->size())
    return fail(std::string("invalid args `") + key + "`: expected an array of strings");
  return out;
}

}  // namespace scriptor::framework
