/*
 * Switches the engine to CPU painting through an environment variable, unless that variable is
 * already set or a render node can be opened for reading and writing.
 */
#include "framework/painting.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace scriptor::framework {

namespace fs = std::filesystem;

bool software_gl_only(const fs::path& dri_dir) {
  std::error_code error;
  // A missing directory sets the error and yields no entries, which counts as software only.
  for (const fs::directory_entry& entry : fs::directory_iterator(dri_dir, error)) {
    const bool render_node = entry.path().filename().string().starts_with("renderD");
    if (render_node && ::access(entry.path().c_str(), R_OK | W_OK) == 0) return false;
  }
  return true;
}

void choose_painting() {
  constexpr char kCpuPainting[] = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
  if (std::getenv(kCpuPainting) || !software_gl_only("/dev/dri")) return;
  ::setenv(kCpuPainting, "1", 0);
}

}  // namespace scriptor::framework
