// The gate in front of the framework services, with the built-in permission list.
#include <gtest/gtest.h>

#include "framework/permissions.hpp"
#include "lib/context.hpp"

namespace scriptor::framework {
namespace {

const PermissionSet& builtin() {
  static const PermissionSet permissions = [] {
    auto config = build_context();
    if (!config) throw std::runtime_error(config.error());
    return config.value().permissions;
  }();
  return permissions;
}

TEST(PermissionGate, TheMainWindowGetsTheGrantedServicesOnly) {
  const struct {
    const char* label;
    const char* name;
    nlohmann::json args;
    bool allowed;
  } cases[] = {
      {"main", "dialog:open", {}, true},
      {"main", "path:resolve_directory", {}, true},
      {"main", "window:inner_size", {}, true},
      {"main", "window:internal_toggle_maximize", {}, true},
      {"main", "webview:internal_toggle_devtools", {}, true},
      {"main", "webview:print", {}, true},
      {"main", "window:set_title", {}, false},
      {"main", "window:close", {}, false},
      {"main", "opener:open_path", {}, false},
      {"main", "shell:execute", {}, false},
      {"main", "dialog", {}, false},
      {"other", "app:version", {}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_service_call(builtin(), c.label, c.name, c.args).ok(), c.allowed) << c.label << " " << c.name;
  EXPECT_NE(check_service_call(builtin(), "main", "shell:execute", {}).error().find("unknown service family"),
            std::string::npos);
}

TEST(PermissionGate, OpenUrlFollowsTheUrlScope) {
  const struct {
    nlohmann::json args;
    bool allowed;
  } cases[] = {
      {{{"url", "https://example.org/a?b=1"}}, true},
      {{{"url", "http://localhost:8080/"}}, true},
      {{{"url", "whatsapp://send?text=ciao"}}, true},
      {{{"url", "mailto:relatore@uni.it"}}, true},
      {{{"url", "tel:+390612345"}}, true},
      {{{"url", "file:///etc/passwd"}}, false},
      {{{"url", "ftp://example.org/file"}}, false},
      {{{"url", "javascript:alert(1)"}}, false},
      {{{"url", " https://example.org"}}, false},
      {{{"url", 42}}, false},
      {nlohmann::json::object(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_service_call(builtin(), "main", "opener:open_url", c.args).ok(), c.allowed) << c.args.dump();
}

TEST(GlobMatch, StarMatchesAnyRun) {
  EXPECT_TRUE(glob_match("https://*", "https://a/b"));
  EXPECT_TRUE(glob_match("a*c*e", "abcde"));
  EXPECT_TRUE(glob_match("*", ""));
  EXPECT_FALSE(glob_match("https://*", "http://a"));
  EXPECT_FALSE(glob_match("a*c", "abcd"));
}

TEST(BuiltinConfig, MainWindowAndIdentity) {
  auto config = build_context();
  ASSERT_TRUE(config.ok()) << config.error();
  const auto& c = config.value();
  EXPECT_EQ(c.identity.product_name, "Scriptor");
  EXPECT_EQ(c.identity.version, "0.13.1");
  EXPECT_EQ(c.identity.identifier, "app.scriptor.desktop");
  ASSERT_EQ(c.windows.size(), 1u);
  const auto& main = c.windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.title, "Scriptor");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(std::make_pair(main.width, main.height), std::make_pair(1440, 920));
  EXPECT_EQ(std::make_pair(main.min_width, main.min_height), std::make_pair(980, 640));
  EXPECT_TRUE(main.centered);
  EXPECT_EQ(c.asset_scope, (std::vector<std::string>{"$APPDATA/models/**", "$APPLOCALDATA/models/**", "$APPDATA/telegram/files/**"}));
  EXPECT_EQ(c.icon.rgba.size(), 32u * 32u * 4u);
}

}  // namespace
}  // namespace scriptor::framework
