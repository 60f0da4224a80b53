// The atomic write on real files: the sibling's name, nothing left on success, the old
// target kept on failure, and the modes of what it creates.
#include <gtest/gtest.h>

#include "lib/storage/atomic_write.hpp"
#include "lib/storage/file_commands.hpp"
#include "support/temp_dir.hpp"

namespace scriptor::storage {
namespace {

namespace fs = std::filesystem;
using testing::contents_of;
using testing::mode_of;
using testing::put_file;

class AtomicWrite : public ::testing::Test {
 protected:
  testing::ScopedUmask umask_{022};
  testing::TempDir dir_;
};

TEST(TemporarySibling, ReplacesTheExtensionOfTheLastComponent) {
  for (auto [target, sibling] : {std::pair{"settings.json", "settings.tmp-scriptor"},
                                 {"/home/u/Tesi.scriptor", "/home/u/Tesi.tmp-scriptor"},
                                 {"dir.d/notes", "dir.d/notes.tmp-scriptor"},
                                 {"a/archive.tar.gz", "a/archive.tar.tmp-scriptor"}}) {
    EXPECT_EQ(temporary_sibling(target), sibling) << target;
  }
}

TEST_F(AtomicWrite, LeavesOnlyTheTargetsBehind) {
  const std::string pdf = dir_ / "b.pdf", docx = dir_ / "b.docx";
  ASSERT_TRUE(write_text_file(pdf, "first"));
  ASSERT_TRUE(write_text_file(docx, "second"));  // the same sibling name, in turn
  ASSERT_TRUE(write_text_file(pdf, "third"));
  EXPECT_EQ(contents_of(pdf), "third");
  EXPECT_EQ(contents_of(docx), "second");
  EXPECT_FALSE(fs::exists(dir_ / "b.tmp-scriptor"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2);
}

TEST_F(AtomicWrite, AFailedWriteKeepsTheOldTarget) {
  const std::string target = dir_ / "Tesi.scriptor";
  ASSERT_TRUE(atomic_write(target, "saved thesis"));
  fs::create_directory(dir_ / "Tesi.tmp-scriptor");  // the sibling cannot be opened for writing

  auto failed = atomic_write(target, "lost edit");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Is a directory (os error 21)");
  EXPECT_EQ(contents_of(target), "saved thesis");
}

TEST_F(AtomicWrite, AFailedRenameKeepsTheOldTargetAndTheSibling) {
  const std::string target = dir_ / "out";
  fs::create_directory(target);
  fs::create_directory(dir_.path() / "out" / "keep");

  auto failed = atomic_write(target, "bytes");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(dir_.path() / "out" / "keep"));
  EXPECT_EQ(contents_of(dir_ / "out.tmp-scriptor"), "bytes");
}

TEST_F(AtomicWrite, NewFilesHaveTheDefaultModeAndOwnerOnlyStaysPrivate) {
  const std::string target = dir_ / "notes.txt";
  ASSERT_TRUE(atomic_write(target, "a"));
  EXPECT_EQ(mode_of(target), 0644u);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(atomic_write(target, "b"));
  EXPECT_EQ(mode_of(target), 0644u);  // the replaced file's mode is not carried over

  // A sibling left readable by an earlier failure must not expose the secret.
  const std::string secret = dir_ / "settings.json";
  put_file(dir_ / "settings.tmp-scriptor", "stale");
  ::chmod((dir_ / "settings.tmp-scriptor").c_str(), 0644);
  ASSERT_TRUE(atomic_write(secret, "{\"key\":1}", FileAccess::owner_only));
  EXPECT_EQ(mode_of(secret), 0600u);
  EXPECT_EQ(contents_of(secret), "{\"key\":1}");
}

TEST_F(AtomicWrite, APathWithNulIsRefused) {
  auto failed = atomic_write(std::string("a\0b", 3), "x");
  EXPECT_EQ(failed.error(), "file name contained an unexpected NUL byte");
  EXPECT_FALSE(fs::exists("a"));
}

}  // namespace
}  // namespace scriptor::storage
