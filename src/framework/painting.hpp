#pragma once
// How the web engine paints, chosen once before its first process starts.
#include <filesystem>

namespace scriptor::framework {

// True when `dri_dir` offers no GPU render node this process may open: GL is then Mesa's
// software rasteriser.
bool software_gl_only(const std::filesystem::path& dri_dir);

// Without a GPU the engine's GPU painting runs through the software rasteriser, which
// compiles its shaders for seconds after the first page shows (keys arrive on time, frames
// wait); painting on the CPU is then the faster path. A choice the environment already
// makes is kept.
void choose_painting();

}  // namespace scriptor::framework
