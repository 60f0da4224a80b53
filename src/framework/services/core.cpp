/*
 * Gathers the core plugins; the dialog and opener ones are not included.
 */
#include "framework/services/core.hpp"

namespace scriptor::framework {

std::vector<Plugin> core_plugins() {
  return {app_info_plugin(), event_plugin(), path_plugin(), window_plugin(), webview_plugin()};
}

}  // namespace scriptor::framework
