// The atomic write on real files: the sibling's name, nothing left on success, the old
// target kept on failure, the modes of what it creates, and writes through links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>
#include <vector>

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

TEST(TemporarySibling, IsAHiddenNameOfTheWholeFileNameBesideIt) {
  for (auto [target, sibling] : {std::pair{"settings.json", ".settings.json.tmp-scriptor"},
                                 {"/home/u/Tesi.scriptor", "/home/u/.Tesi.scriptor.tmp-scriptor"},
                                 {"dir.d/notes", "dir.d/.notes.tmp-scriptor"},
                                 {"a/archive.tar.gz", "a/.archive.tar.gz.tmp-scriptor"}}) {
    EXPECT_EQ(temporary_sibling(target), sibling) << target;
  }
  // A name at the length limit still has a sibling the file system takes, one per name.
  const std::string longest(255, 'x'), other = std::string(254, 'x') + "y";
  const fs::path sibling = temporary_sibling("/d/" + longest);
  EXPECT_EQ(sibling.parent_path(), "/d");
  EXPECT_LE(sibling.filename().native().size(), 255u);
  EXPECT_NE(sibling, temporary_sibling("/d/" + other));
}

TEST_F(AtomicWrite, LeavesOnlyTheTargetsBehind) {
  const std::string pdf = dir_ / "b.pdf", docx = dir_ / "b.docx";
  ASSERT_TRUE(write_text_file(pdf, "first"));
  ASSERT_TRUE(write_text_file(docx, "second"));
  ASSERT_TRUE(write_text_file(pdf, "third"));
  EXPECT_EQ(contents_of(pdf), "third");
  EXPECT_EQ(contents_of(docx), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2);
}

TEST_F(AtomicWrite, AFailedWriteKeepsTheOldTarget) {
  const std::string target = dir_ / "Tesi.scriptor";
  ASSERT_TRUE(atomic_write(target, "saved thesis"));
  fs::create_directory(dir_ / ".Tesi.scriptor.tmp-scriptor");  // the sibling cannot be opened for writing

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
  EXPECT_EQ(contents_of(dir_ / ".out.tmp-scriptor"), "bytes");
}

TEST_F(AtomicWrite, ANewFileTakesTheUmasksModeAndAReplacedFileKeepsItsOwn) {
  struct Case {
    const char* why;
    mode_t umask;
    std::optional<mode_t> before;  // the mode of the file being replaced, none for a new file
    FileAccess access;
    mode_t after;
  };
  const std::vector<Case> cases{
      {"a new file, the usual umask", 022, std::nullopt, FileAccess::standard, 0644},
      {"a new file, a private umask", 077, std::nullopt, FileAccess::standard, 0600},
      {"a private thesis stays private", 022, 0600, FileAccess::standard, 0600},
      {"a file shared with the group", 022, 0640, FileAccess::standard, 0640},
      {"a file wider than the umask", 077, 0664, FileAccess::standard, 0664},
      {"a read-only file", 022, 0444, FileAccess::standard, 0444},
      {"a new secret", 000, std::nullopt, FileAccess::owner_only, 0600},
      {"a secret once readable by all", 022, 0644, FileAccess::owner_only, 0600},
  };
  for (const Case& c : cases) {
    testing::ScopedUmask umask{c.umask};
    const fs::path target = dir_.path() / "Tesi.scriptor";
    fs::remove(target);
    if (c.before) {
      put_file(target, "old");
      ::chmod(target.c_str(), *c.before);
    }
    ASSERT_TRUE(atomic_write(target, "new", c.access)) << c.why;
    EXPECT_EQ(mode_of(target), c.after) << c.why;
    EXPECT_EQ(contents_of(target), "new") << c.why;
  }
}

TEST_F(AtomicWrite, AReplacedFileKeepsItsOwnerWhereTheSystemAllows) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file to another user";
  const fs::path target = dir_.path() / "Tesi.scriptor";
  put_file(target, "old");
  ASSERT_EQ(::chown(target.c_str(), 1234, 5678), 0);
  ASSERT_TRUE(atomic_write(target, "new"));
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 1234u);
  EXPECT_EQ(status.st_gid, 5678u);
}

TEST_F(AtomicWrite, ExportsAndLinkTargetsKeepTheModeOfTheFileTheyReplace) {
  const fs::path thesis = dir_.path() / "Tesi.scriptor", link = dir_.path() / "Scrivania.scriptor";
  put_file(thesis, "old");
  ::chmod(thesis.c_str(), 0600);
  fs::create_symlink(thesis, link);
  ASSERT_TRUE(write_text_file(link.string(), "through the link"));
  EXPECT_EQ(mode_of(thesis), 0600u);
  EXPECT_TRUE(fs::is_symlink(link));

  const fs::path exported = dir_.path() / "Tesi.docx";
  put_file(exported, "old");
  ::chmod(exported.c_str(), 0600);
  ASSERT_TRUE(write_files_in_dir(dir_.path().string(), {{"Tesi.docx", "aGk="}}));
  EXPECT_EQ(mode_of(exported), 0600u);
  EXPECT_EQ(contents_of(exported), "hi");
}

TEST_F(AtomicWrite, AStaleReadableSiblingNeverExposesASecret) {
  const std::string secret = dir_ / "settings.json";
  put_file(dir_ / ".settings.json.tmp-scriptor", "stale");
  ::chmod((dir_ / ".settings.json.tmp-scriptor").c_str(), 0644);
  ASSERT_TRUE(atomic_write(secret, "{\"key\":1}", FileAccess::owner_only));
  EXPECT_EQ(mode_of(secret), 0600u);
  EXPECT_EQ(contents_of(secret), "{\"key\":1}");
}

TEST_F(AtomicWrite, PathsThatNameNoFileAreRefusedBeforeAnythingIsCreated) {
  fs::create_directory(dir_.path() / "sub");
  for (const std::string& path : {std::string("a\0b", 3), dir_ / "sub/..", dir_ / "sub/.", dir_ / "sub/"}) {
    EXPECT_FALSE(atomic_write(path, "x")) << path;
  }
  EXPECT_EQ(atomic_write(std::string("a\0b", 3), "x").error(), "file name contained an unexpected NUL byte");
  EXPECT_EQ(atomic_write(dir_ / "sub/..", "x").error(), "the path does not end in a file name");
  EXPECT_FALSE(fs::exists("a"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(dir_.path() / "sub"));
}

TEST_F(AtomicWrite, ALeftoverSiblingOfTheTargetIsRemovedAndNoOtherFile) {
  const std::string target = dir_ / "Tesi.scriptor";
  put_file(target, "old");
  put_file(dir_ / ".Tesi.scriptor.tmp-scriptor", "half a write, then a kill");
  // Other files that look alike: another target's sibling, the user's own files.
  for (const char* name : {".Tesi.pdf.tmp-scriptor", "Tesi.tmp-scriptor", "Tesi.scriptor.bak"}) put_file(dir_ / name, name);
  // A link planted under the sibling's name is replaced, its target left alone.
  put_file(dir_ / "elsewhere", "not ours");
  fs::create_symlink(dir_ / "elsewhere", dir_.path() / ".notes.tmp-scriptor");

  ASSERT_TRUE(atomic_write(target, "new"));
  ASSERT_TRUE(atomic_write(dir_ / "notes", "notes"));
  EXPECT_EQ(contents_of(target), "new");
  EXPECT_EQ(contents_of(dir_ / "notes"), "notes");
  EXPECT_EQ(contents_of(dir_ / "elsewhere"), "not ours");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_.path() / ".Tesi.scriptor.tmp-scriptor")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_.path() / ".notes.tmp-scriptor")));
  for (const char* name : {".Tesi.pdf.tmp-scriptor", "Tesi.tmp-scriptor", "Tesi.scriptor.bak"}) {
    EXPECT_EQ(contents_of(dir_ / name), name);
  }
}

// Saving through a link must change the file it points to (perhaps in a synced folder)
// and keep the link.
class WriteThroughLinks : public AtomicWrite {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "synced/thesis");
    fs::create_directory(dir_.path() / "desk");
    put_file(real_, "old");
  }
  const std::string real_ = dir_ / "synced/thesis/Tesi.scriptor";
  fs::path link(const std::string& name) const { return dir_.path() / "desk" / name; }
};

TEST_F(WriteThroughLinks, ReplacesTheFileAtTheEndOfTheChainAndKeepsTheLinks) {
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, std::string>> links;  // [name in desk, what it points to]
  };
  const std::vector<Case> cases{
      {"absolute", {{"Tesi.scriptor", real_}}},
      {"relative to the link's folder", {{"Tesi.scriptor", "../synced/thesis/Tesi.scriptor"}}},
      {"a chain, relative and absolute", {{"Tesi.scriptor", "hop"}, {"hop", dir_ / "desk/last"}, {"last", "../synced/thesis/Tesi.scriptor"}}},
      {"through a linked folder", {{"Tesi.scriptor", "folder/Tesi.scriptor"}, {"folder", "../synced/thesis"}}},
  };
  for (const Case& c : cases) {
    for (const auto& [name, to] : c.links) fs::create_symlink(to, link(name));
    ASSERT_TRUE(atomic_write(link("Tesi.scriptor"), c.why)) << c.why;
    EXPECT_EQ(contents_of(real_), c.why);
    for (const auto& [name, to] : c.links) EXPECT_EQ(fs::read_symlink(link(name)), to) << c.why;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "synced/thesis"), fs::directory_iterator()), 1) << c.why;
    for (const auto& [name, to] : c.links) fs::remove(link(name));
  }
}

TEST_F(WriteThroughLinks, ADanglingLinkGetsItsFileWhereItsFolderExists) {
  fs::create_symlink("../synced/thesis/Nuova.scriptor", link("Nuova.scriptor"));
  ASSERT_TRUE(atomic_write(link("Nuova.scriptor"), "new thesis"));
  EXPECT_EQ(contents_of(dir_ / "synced/thesis/Nuova.scriptor"), "new thesis");
  EXPECT_TRUE(fs::is_symlink(link("Nuova.scriptor")));

  fs::create_symlink("../gone/Tesi.scriptor", link("Persa.scriptor"));
  EXPECT_EQ(atomic_write(link("Persa.scriptor"), "x").error(), "No such file or directory (os error 2)");
  EXPECT_TRUE(fs::is_symlink(link("Persa.scriptor")));
  EXPECT_FALSE(fs::exists(dir_.path() / "gone"));
}

TEST_F(WriteThroughLinks, ALoopOfLinksIsAnErrorThatChangesNothing) {
  fs::create_symlink("b", link("a"));
  fs::create_symlink("a", link("b"));
  EXPECT_EQ(atomic_write(link("a"), "x").error(), "Too many levels of symbolic links (os error 40)");
  EXPECT_TRUE(fs::is_symlink(link("a")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path() / "desk"), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace scriptor::storage
