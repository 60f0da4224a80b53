#include "framework/app.hpp"
#include "framework/base_dirs.hpp"
#include "framework/path_text.hpp"
#include "framework/services/core.hpp"

namespace scriptor::framework {
namespace {

using json = nlohmann::json;

// A service reading one text argument and answering from it.
template <class Fn>
ServiceHandler on_path(const char* key, Fn fn) {
  return [key, fn](ServiceCall& call) {
    auto text = string_arg(call.args(), key);
    call.answer(text ? Outcome<json>(fn(call, text.value())) : text.failure());
  };
}

template <class Fn>
ServiceHandler on_paths(Fn fn) {
  return [fn](ServiceCall& call) {
    auto parts = strings_arg(call.args(), "paths");
    call.answer(parts ? Outcome<json>(fn(parts.value())) : parts.failure());
  };
}

}  // namespace

Plugin path_plugin() {
  return {"path",
          {{"resolve_directory",
            [](ServiceCall& call) {
              auto name = string_arg(call.args(), "directory");
              if (!name) return call.answer(name.failure());
              auto dir = base_directory(name.value(), call.app.config().identity.identifier);
              call.answer(dir ? Outcome<json>(dir.value()) : dir.failure());
            }},
           {"join", on_paths([](const std::vector<std::string>& p) { return json(join_paths(p)); })},
           {"resolve", on_paths([](const std::vector<std::string>& p) { return json(resolve_path(p)); })},
           {"normalize", on_path("path", [](ServiceCall&, const std::string& p) { return json(normalize_path(p)); })},
           {"dirname", on_path("path", [](ServiceCall&, const std::string& p) { return json(dirname_of(p)); })},
           {"extname", on_path("path", [](ServiceCall&, const std::string& p) { return json(extname_of(p)); })},
           {"is_absolute",
            on_path("path", [](ServiceCall&, const std::string& p) { return json(is_absolute_path(p)); })},
           {"basename", on_path("path",
                                [](ServiceCall& call, const std::string& p) {
                                  return json(basename_of(p, optional_string_arg(call.args(), "ext").value_or("")));
                                })}},
          {},
          {}};
}

}  // namespace scriptor::framework
