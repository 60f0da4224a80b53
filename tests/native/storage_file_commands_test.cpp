// The path commands on real temporary folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include "lib/storage/file_commands.hpp"
#include "support/dispatch.hpp"
#include "support/temp_dir.hpp"

namespace scriptor::storage {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::contents_of;
using testing::mode_of;
using testing::put_file;

class FileCommands : public ::testing::Test {
 protected:
  testing::ScopedUmask umask_{022};
  testing::TempDir dir_;
};

TEST_F(FileCommands, ReadsNeedAnExistingFileAndTextNeedsUtf8) {
  put_file(dir_ / "latin1.txt", "citt\xE0");
  put_file(dir_ / "nul.txt", std::string("a\0b", 3));
  EXPECT_EQ(read_text_file(dir_ / "latin1.txt").error(), "stream did not contain valid UTF-8");
  EXPECT_EQ(read_text_file(dir_ / "nul.txt").value(), std::string("a\0b", 3));
  EXPECT_EQ(read_binary_file(dir_ / "latin1.txt").value(), "Y2l0dOA=");
  EXPECT_EQ(read_text_file(dir_ / "missing").error(), "No such file or directory (os error 2)");
  EXPECT_EQ(read_binary_file(dir_.path().string()).error(), "Is a directory (os error 21)");
  EXPECT_EQ(read_text_file(std::string("/etc\0/passwd", 12)).error(), "file name contained an unexpected NUL byte");
}

TEST_F(FileCommands, BinaryWritesDecodeStrictlyFirst) {
  const std::string target = dir_ / "hi.bin";
  EXPECT_EQ(write_binary_file(target, "aGk").error(), "Invalid padding.");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(dir_ / ".hi.bin.tmp-scriptor"));
  ASSERT_TRUE(write_binary_file(target, "aGk="));
  EXPECT_EQ(contents_of(target), "hi");
}

TEST_F(FileCommands, MakeDirsCreatesParentsAndAcceptsAnExistingFolder) {
  const std::string nested = dir_ / "a/b/c";
  ASSERT_TRUE(make_dirs(nested));
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(mode_of(nested), 0755u);
  EXPECT_TRUE(make_dirs(nested));
  EXPECT_TRUE(make_dirs(nested + "/"));
  put_file(dir_ / "file", "x");
  EXPECT_EQ(make_dirs(dir_ / "file").error(), "File exists (os error 17)");
  EXPECT_EQ(make_dirs(dir_ / "file/sub").error(), "Not a directory (os error 20)");
}

TEST_F(FileCommands, PathsExistOnlyForRegularFilesAfterLinks) {
  put_file(dir_ / "file", "x");
  fs::create_symlink(dir_ / "file", dir_.path() / "link");
  fs::create_symlink(dir_ / "gone", dir_.path() / "dangling");
  auto call = testing::dispatch("paths_exist", {{"paths", {"", "/", dir_ / "file", dir_ / "link", dir_ / "dangling",
                                                           dir_.path().string(), std::string("x\0y", 3)}}});
  EXPECT_EQ(call.answer().value, json::parse("[false, false, true, true, false, false, false]"));
  EXPECT_EQ(paths_exist({}), std::vector<bool>{});
}

TEST_F(FileCommands, WriteFilesInDirUsesSafeNames) {
  auto call = testing::dispatch("write_files_in_dir",
                                {{"dir", dir_.path().string()},
                                 {"files", json::array({json::array({"Tesi: capitolo 1/2.docx", "aGk="}),
                                                        json::array({"a\\b*c?d\"e<f>g|h.txt", ""}),
                                                        json::array({"Città.md", "eA=="})})}});
  auto answer = call.answer();
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value, json::array({dir_ / "Tesi- capitolo 1-2.docx", dir_ / "a-b-c-d-e-f-g-h.txt", dir_ / "Città.md"}));
  EXPECT_EQ(contents_of(dir_ / "Tesi- capitolo 1-2.docx"), "hi");
  EXPECT_EQ(contents_of(dir_ / "a-b-c-d-e-f-g-h.txt"), "");
  EXPECT_EQ(contents_of(dir_ / "Città.md"), "x");
}

TEST_F(FileCommands, WriteFilesInDirStopsAtTheFirstFailure) {
  EXPECT_EQ(write_files_in_dir(dir_ / "missing", {}).value(), std::vector<std::string>{});
  EXPECT_EQ(write_files_in_dir(dir_ / "missing", {{"a.txt", "aGk="}}).error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(dir_ / "missing"));

  auto stopped = write_files_in_dir(dir_.path().string(), {{"first.txt", "aGk="}, {"second.txt", "aGk"}, {"third.txt", "aGk="}});
  EXPECT_EQ(stopped.error(), "Invalid padding.");
  EXPECT_EQ(contents_of(dir_ / "first.txt"), "hi");
  EXPECT_FALSE(fs::exists(dir_ / "second.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "third.txt"));
}

TEST_F(FileCommands, WriteFilesInDirRefusesNamesThatAreNoneBeforeWritingAny) {
  fs::create_directory(dir_.path() / "out");
  for (const std::string& bad : {std::string(""), std::string("."), std::string(".."), std::string("a\0b", 3)}) {
    auto refused = write_files_in_dir(dir_ / "out", {{"first.txt", "aGk="}, {bad, "aGk="}});
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error(), "not a file name: \"" + bad + "\"");
  }
  EXPECT_TRUE(fs::is_empty(dir_.path() / "out"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
  // Separators were never kept: such names stay inside the folder.
  EXPECT_EQ(write_files_in_dir(dir_ / "out", {{"../up.txt", "aGk="}}).value(), std::vector<std::string>{dir_ / "out/..-up.txt"});
}

TEST_F(FileCommands, FileSizeFollowsLinks) {
  put_file(dir_ / "five", "12345");
  fs::create_symlink(dir_ / "five", dir_.path() / "link");
  EXPECT_EQ(testing::dispatch("file_size", {{"path", dir_ / "link"}}).answer().value, 5);
  EXPECT_EQ(file_size(dir_ / "missing").error(), "No such file or directory (os error 2)");
}

TEST_F(FileCommands, CopyCreatesParentsAndTakesThePermissionBits) {
  const std::string from = dir_ / "source.scriptor";
  put_file(from, "thesis");
  ::chmod(from.c_str(), 0640);
  const std::string to = dir_ / "backup/2026/copy.scriptor";
  ASSERT_TRUE(copy_file(from, to));
  EXPECT_EQ(contents_of(to), "thesis");
  EXPECT_EQ(mode_of(to), 0640u);
  EXPECT_EQ(mode_of(dir_ / "backup/2026"), 0755u);

  // Over a longer, differently permitted file: truncated and re-permitted.
  put_file(to, "a much longer older backup");
  ::chmod(to.c_str(), 0666);
  ::chmod(from.c_str(), 0600);
  ASSERT_TRUE(copy_file(from, to));
  EXPECT_EQ(contents_of(to), "thesis");
  EXPECT_EQ(mode_of(to), 0600u);
}

TEST_F(FileCommands, CopyRefusesWhatIsNotARegularFileAndSparesItsSource) {
  EXPECT_EQ(copy_file(dir_.path().string(), dir_ / "x").error(),
            "the source path is neither a regular file nor a symlink to a regular file");
  EXPECT_EQ(copy_file(dir_ / "missing", dir_ / "x").error(), "No such file or directory (os error 2)");

  const std::string file = dir_ / "only.scriptor";
  put_file(file, "the only copy");
  fs::create_symlink(file, dir_.path() / "alias.scriptor");
  EXPECT_TRUE(copy_file(file, file));
  EXPECT_TRUE(copy_file(file, dir_ / "alias.scriptor"));
  EXPECT_EQ(contents_of(file), "the only copy");
}

}  // namespace
}  // namespace scriptor::storage
