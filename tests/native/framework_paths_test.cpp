// Path texts as the page's path service answers them, and the base directories.
#include <gtest/gtest.h>

#include "framework/base_dirs.hpp"
#include "framework/path_text.hpp"
#include "support/temp_dir.hpp"

namespace scriptor::framework {
namespace {

TEST(PathText, NormalizeJoinAndParts) {
  const std::pair<const char*, const char*> normalized[] = {
      {"", "."},           {"/", "/"},          {"a/./b/../c", "a/c"}, {"/a//b/", "/a/b/"},
      {"../x/..", ".."},   {"/../a", "/a"},     {"a/..", "."},
  };
  for (const auto& [in, out] : normalized) EXPECT_EQ(normalize_path(in), out) << in;
  EXPECT_EQ(join_paths({"/a", "", "b/../c", "d.txt"}), "/a/c/d.txt");
  EXPECT_EQ(join_paths({}), ".");
  EXPECT_EQ(resolve_path({"/a/b", "../c", "d/"}), "/a/c/d");
  EXPECT_EQ(resolve_path({"/x", "/y", "z"}), "/y/z");
  EXPECT_EQ(dirname_of("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(dirname_of("/a"), "/");
  EXPECT_EQ(dirname_of("c.txt"), ".");
  EXPECT_EQ(basename_of("/a/b/Tesi.scriptor"), "Tesi.scriptor");
  EXPECT_EQ(basename_of("/a/b/Tesi.scriptor", ".scriptor"), "Tesi");
  EXPECT_EQ(basename_of("/a/b/"), "b");
  EXPECT_EQ(extname_of("/a/Tesi.tar.gz"), ".gz");
  EXPECT_EQ(extname_of("/a/.hidden"), "");
  EXPECT_EQ(extname_of("/a/b"), "");
  EXPECT_TRUE(is_absolute_path("/a"));
  EXPECT_FALSE(is_absolute_path("a/b"));
}

TEST(BaseDirs, DataDirectoryFollowsXdgOnlyWhenAbsolute) {
  testing::ScopedEnv home{"HOME", "/home/anna"};
  {
    testing::ScopedEnv data{"XDG_DATA_HOME", "/data"};
    EXPECT_EQ(base_directory("AppData", "app.x").value(), "/data/app.x");
  }
  testing::ScopedEnv relative{"XDG_DATA_HOME", "relative/dir"};
  EXPECT_EQ(base_directory("AppLocalData", "app.x").value(), "/home/anna/.local/share/app.x");
  EXPECT_EQ(base_directory("Home", "app.x").value(), "/home/anna");
  EXPECT_EQ(base_directory("Nowhere", "app.x").error(), "unknown directory Nowhere");
}

}  // namespace
}  // namespace scriptor::framework
