// The choice of painting: CPU painting only where GL can only be the software rasteriser.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/painting.hpp"
#include "support/temp_dir.hpp"

namespace scriptor::framework {
namespace {

TEST(Painting, SoftwareGlOnlyWithoutARenderNode) {
  testing::TempDir dir;
  EXPECT_TRUE(software_gl_only(dir.path() / "missing"));
  EXPECT_TRUE(software_gl_only(dir.path()));
  std::ofstream(dir.path() / "card0").put('x');  // a display node alone renders nothing off screen
  EXPECT_TRUE(software_gl_only(dir.path()));
  std::ofstream(dir.path() / "renderD128").put('x');
  EXPECT_FALSE(software_gl_only(dir.path()));
}

}  // namespace
}  // namespace scriptor::framework
