#pragma once
// The fixed record an application is built with.
#include <string>
#include <vector>

#include "framework/content_policy.hpp"
#include "framework/embedded.hpp"
#include "framework/permissions.hpp"

namespace scriptor::framework {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;  // also the D-Bus name of the single instance
};

struct WindowConfig {
  std::string label;
  std::string url;  // page path inside the embedded assets, "index.html"
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool centered = true;
  bool resizable = true;
  bool decorations = true;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool focus = true;
};

struct Icon {
  int width = 0;
  int height = 0;
  std::string rgba;  // width * height * 4 bytes
};

struct AppConfig {
  Identity identity;
  std::vector<WindowConfig> windows;
  const EmbeddedBundle* assets = nullptr;
  std::vector<std::string> asset_scope;  // "$APPDATA/models/**"
  PermissionSet permissions;
  ContentPolicy content_policy;
  Icon icon;
};

}  // namespace scriptor::framework
