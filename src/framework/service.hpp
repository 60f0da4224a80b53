#pragma once
// The framework's own services that the page calls as "family:command".
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/invocation.hpp"
#include "lib/outcome.hpp"

namespace scriptor::framework {

class App;
class Window;

struct ServiceCall {
  App& app;
  Window& window;
  Invocation& invocation;

  const nlohmann::json& args() const { return invocation.args; }
  void answer(Outcome<nlohmann::json> result) const;
};

using ServiceHandler = std::function<void(ServiceCall& call)>;

// A family of services, with what it installs in every page and window.
struct Plugin {
  std::string family;  // "dialog"
  std::vector<std::pair<std::string, ServiceHandler>> commands;  // "open" -> handler
  std::vector<std::string> page_scripts;  // paths in the embedded page-script bundle
  std::function<void(App& app, Window& window)> on_window_created;
};

// Readers for service arguments; errors name the key.
Outcome<std::string> string_arg(const nlohmann::json& args, const char* key);
std::optional<std::string> optional_string_arg(const nlohmann::json& args, const char* key);
bool bool_arg(const nlohmann::json& args, const char* key, bool fallback);
Outcome<std::vector<std::string>> strings_arg(const nlohmann::json& args, const char* key);

}  // namespace scriptor::framework
