#include "lib/context.hpp"

#include <nlohmann/json.hpp>

namespace scriptor::embedded {
extern const framework::EmbeddedBundle web_assets;
extern const framework::EmbeddedBundle builtin_config;
}  // namespace scriptor::embedded

namespace scriptor {
namespace {

using json = nlohmann::json;

framework::WindowConfig window_from(const json& record) {
  framework::WindowConfig window;
  window.label = record.at("label").get<std::string>();
  window.url = record.at("url").get<std::string>();
  window.title = record.at("title").get<std::string>();
  window.width = record.at("width").get<int>();
  window.height = record.at("height").get<int>();
  window.min_width = record.value("minWidth", 0);
  window.min_height = record.value("minHeight", 0);
  window.centered = record.value("center", false);
  window.resizable = record.value("resizable", true);
  window.decorations = record.value("decorations", true);
  window.maximized = record.value("maximized", false);
  window.fullscreen = record.value("fullscreen", false);
  window.visible = record.value("visible", true);
  window.focus = record.value("focus", true);
  return window;
}

framework::PermissionSet permissions_from(const json& record) {
  framework::PermissionSet permissions;
  permissions.windows = record.at("windows").get<std::vector<std::string>>();
  for (const auto& name : record.at("commands")) permissions.commands.insert(name.get<std::string>());
  permissions.url_scope = record.at("openerScope").get<std::vector<std::string>>();
  return permissions;
}

std::string_view config_text(const std::string& path) {
  const framework::EmbeddedFile* file = embedded::builtin_config.find(path);
  if (!file) throw std::runtime_error("missing built-in file " + path);
  return embedded::builtin_config.stored_bytes(*file);
}

json config_file(const std::string& path) { return json::parse(config_text(path)); }

}  // namespace

Outcome<framework::AppConfig> build_context() {
  try {
    const json app = config_file("/app.json");
    framework::AppConfig config;
    config.identity = {app.at("productName").get<std::string>(), app.at("version").get<std::string>(),
                       app.at("identifier").get<std::string>()};
    for (const auto& record : app.at("windows")) config.windows.push_back(window_from(record));
    config.assets = &embedded::web_assets;
    config.asset_scope = app.at("assetScope").get<std::vector<std::string>>();
    config.permissions = permissions_from(config_file(app.at("permissions").get<std::string>()));
    auto policy = framework::content_policy_from(config_text(app.at("contentSecurityPolicy").get<std::string>()));
    if (!policy) return policy.failure();
    config.content_policy = std::move(policy.value());
    const json& icon = app.at("icon");
    config.icon.width = icon.at("width").get<int>();
    config.icon.height = icon.at("height").get<int>();
    config.icon.rgba = embedded::builtin_config.text(icon.at("path").get<std::string>());
    if (config.icon.rgba.size() != static_cast<size_t>(config.icon.width) * config.icon.height * 4)
      return fail("the built-in icon does not match its size");
    return config;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

}  // namespace scriptor
