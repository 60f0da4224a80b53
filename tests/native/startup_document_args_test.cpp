// Which command-line arguments are thesis files waiting for the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "lib/open_files.hpp"
#include "support/temp_dir.hpp"

namespace scriptor {
namespace {

using testing::put_file;
using testing::TempDir;

class DocumentArgs : public ::testing::Test {
 protected:
  void SetUp() override {
    put_file(dir.path() / "Tesi.SCRIPTOR", "{}");
    put_file(dir.path() / "plain.scriptor", "{}");
    std::filesystem::create_directory(dir.path() / "folder.scriptor");
    put_file(dir.path() / "notes.txt", "x");
    put_file(dir.path() / "\xff\xfe.scriptor", "{}");
    std::filesystem::create_symlink(dir.path() / "plain.scriptor", dir.path() / "link.scriptor");
    std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "dangling.scriptor");
    take_open_files();
  }
  TempDir dir;
};

TEST_F(DocumentArgs, OnlyExistingRegularThesisFilesQualify) {
  const struct {
    std::string name;
    bool qualifies;
  } cases[] = {
      {"Tesi.SCRIPTOR", true},       {"plain.scriptor", true},       {"link.scriptor", true},
      {"folder.scriptor", false},    {"notes.txt", false},           {"dangling.scriptor", false},
      {"missing.scriptor", false},   {"\xff\xfe.scriptor", false},  // not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(is_document_arg(dir / c.name), c.qualifies) << c.name;
}

TEST_F(DocumentArgs, CollectKeepsOrderAndTheArgumentsText) {
  const std::vector<std::string> args = {dir / "Tesi.SCRIPTOR", dir / "folder.scriptor", dir / "notes.txt",
                                         dir / "plain.scriptor", dir / "Tesi.SCRIPTOR"};
  EXPECT_EQ(collect_document_args(args),
            (std::vector<std::string>{dir / "Tesi.SCRIPTOR", dir / "plain.scriptor", dir / "Tesi.SCRIPTOR"}));
}

TEST_F(DocumentArgs, RelativePathsAreTestedAgainstTheWorkingDirectoryAndStayRelative) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const auto found = collect_document_args({"plain.scriptor", "./Tesi.SCRIPTOR", "elsewhere/plain.scriptor"});
  std::filesystem::current_path(previous);
  EXPECT_EQ(found, (std::vector<std::string>{"plain.scriptor", "./Tesi.SCRIPTOR"}));
}

TEST_F(DocumentArgs, TakingEmptiesThePendingList) {
  add_open_files({"a.scriptor", "b.scriptor"});
  add_open_files({"a.scriptor"});
  EXPECT_EQ(take_open_files(), (std::vector<std::string>{"a.scriptor", "b.scriptor", "a.scriptor"}));
  EXPECT_TRUE(take_open_files().empty());
}

}  // namespace
}  // namespace scriptor
