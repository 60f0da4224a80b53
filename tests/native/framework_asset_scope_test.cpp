// The asset protocol's scope: canonical paths under the models folder only.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/asset_scope.hpp"
#include "support/temp_dir.hpp"

namespace scriptor::framework {
namespace {

using testing::put_file;
using testing::ScopedEnv;
using testing::TempDir;
namespace fs = std::filesystem;

class AssetScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(app / "models" / "whisper");
    fs::create_directories(root.path() / "elsewhere");
    put_file(app / "models" / "whisper" / "tiny.bin", "model");
    put_file(app / "settings.json", "{}");
    put_file(root.path() / "elsewhere" / "big.bin", "model");
    fs::create_symlink(app / "settings.json", app / "models" / "settings-link.json");
    fs::create_symlink(root.path() / "elsewhere", app / "models" / "linked");
  }
  std::string canonical(const fs::path& p) { return fs::canonical(p).string(); }

  TempDir root;
  ScopedEnv data_home{"XDG_DATA_HOME", (root.path() / "data").string()};
  fs::path app = root.path() / "data" / "app.scriptor.desktop";
  AssetScope scope{{"$APPDATA/models/**", "$APPLOCALDATA/models/**"}, "app.scriptor.desktop"};
};

TEST_F(AssetScopeTest, FilesUnderModelsAreServedByTheirCanonicalPath) {
  auto inside = scope.resolve((app / "models" / "whisper" / "tiny.bin").string());
  ASSERT_TRUE(inside.ok()) << inside.error();
  EXPECT_EQ(inside.value(), canonical(app / "models" / "whisper" / "tiny.bin"));
  auto dotted = scope.resolve((app / "models" / "whisper" / ".." / "whisper" / "tiny.bin").string());
  EXPECT_TRUE(dotted.ok());
}

TEST_F(AssetScopeTest, EscapesAreRefusedAfterCanonicalisation) {
  for (const fs::path& outside : {app / "models" / ".." / "settings.json", app / "models" / "settings-link.json",
                                  app / "models" / "linked" / "big.bin", app / "models", app / "settings.json",
                                  app / "models" / "missing.bin"})
    EXPECT_FALSE(scope.resolve(outside.string()).ok()) << outside;
  EXPECT_FALSE(scope.resolve("models/whisper/tiny.bin").ok());
  EXPECT_FALSE(scope.resolve("").ok());
}

TEST_F(AssetScopeTest, ALinkedDataFolderStillMatchesItsOwnFiles) {
  fs::create_directories(root.path() / "disk" / "app.scriptor.desktop" / "models");
  put_file(root.path() / "disk" / "app.scriptor.desktop" / "models" / "m.bin", "x");
  fs::create_symlink(root.path() / "disk", root.path() / "linkdata");
  ScopedEnv linked{"XDG_DATA_HOME", (root.path() / "linkdata").string()};
  EXPECT_TRUE(scope.resolve((root.path() / "linkdata" / "app.scriptor.desktop" / "models" / "m.bin").string()).ok());
}

TEST(PathGlob, SingleStarStaysInOneComponent) {
  EXPECT_TRUE(path_glob_match("/m/**", "/m/a/b/c"));
  EXPECT_TRUE(path_glob_match("/m/*", "/m/a"));
  EXPECT_FALSE(path_glob_match("/m/*", "/m/a/b"));
  EXPECT_FALSE(path_glob_match("/m/**", "/m"));
  EXPECT_FALSE(path_glob_match("/m/**", "/mx/a"));
}

}  // namespace
}  // namespace scriptor::framework
