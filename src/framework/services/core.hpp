#pragma once
// The services every application has (application information, events, paths,
// windows and web views), and the optional dialog and opener services.
#include <vector>

#include "framework/service.hpp"

namespace scriptor::framework {

std::vector<Plugin> core_plugins();
Plugin app_info_plugin();
Plugin event_plugin();
Plugin path_plugin();
Plugin window_plugin();
Plugin webview_plugin();

Plugin dialog_plugin();
Plugin opener_plugin();

}  // namespace scriptor::framework
