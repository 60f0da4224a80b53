// The print-to-PDF command: where its temporary file lives, that a stale one is removed
// (and nothing else), its answer and its argument errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pdfprint/print_to_pdf.hpp"
#include "support/dispatch.hpp"
#include "support/temp_dir.hpp"

namespace scriptor {
namespace {

using nlohmann::json;
using testing::dispatch;
using testing::put_file;
using testing::ScopedEnv;
using testing::TempDir;

const std::string kFileName = "scriptor-" + std::to_string(::getpid()) + ".pdf";
const json kA4 = {{"widthPt", 595.28}, {"heightPt", 841.89}};

testing::RecordedAnswer print(const json& args) {
  auto answer = dispatch("print_to_pdf", args).resolver->wait_for_answer();
  if (!answer) throw std::runtime_error("print_to_pdf did not answer");
  return *answer;
}

// Runs in a folder of its own for the fixture's lifetime.
class ScopedWorkingDir {
 public:
  explicit ScopedWorkingDir(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedWorkingDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

TEST(PrintToPdf, TheTemporaryFileIsInTmpdirOrElseInTmp) {
  TempDir dir;
  struct Case {
    std::optional<std::string> tmpdir;
    std::filesystem::path folder;
  };
  for (const Case& c : std::vector<Case>{{dir.path().string(), dir.path()}, {"", "/tmp"}, {std::nullopt, "/tmp"}}) {
    ScopedEnv env("TMPDIR", c.tmpdir);
    EXPECT_EQ(pdfprint::temporary_pdf_path(), c.folder / kFileName) << c.tmpdir.value_or("(unset)");
  }
}

TEST(PrintToPdf, RemovesTheStaleFileAndAnswersUnsupportedFromAWorker) {
  TempDir dir;
  ScopedEnv env("TMPDIR", dir.path().string());
  put_file(dir / kFileName, "%PDF-1.4 left by an earlier print");
  put_file(dir / "scriptor-1.pdf", "another process's print");

  for (int round = 0; round < 2; ++round) {  // the second time there is nothing to remove
    auto answer = print(kA4);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, "unsupported");
    EXPECT_NE(answer.thread, std::this_thread::get_id());
    EXPECT_FALSE(std::filesystem::exists(dir / kFileName));
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "scriptor-1.pdf"));
}

TEST(PrintToPdf, AnEmptyTmpdirLeavesTheWorkingFolderAlone) {
  TempDir dir;
  put_file(dir / kFileName, "the user's own file");
  ScopedWorkingDir working(dir.path());
  ScopedEnv env("TMPDIR", "");
  EXPECT_EQ(print(kA4).error, "unsupported");
  EXPECT_TRUE(std::filesystem::exists(dir / kFileName));
}

TEST(PrintToPdf, SizesMustBeNumbers) {
  struct Case {
    json args;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{{"heightPt", 841.89}}, "command print_to_pdf missing required key widthPt"},
           {{{"widthPt", 595.28}}, "command print_to_pdf missing required key heightPt"},
           {{{"widthPt", "595.28"}, {"heightPt", 841.89}},
            "invalid args `widthPt` for command `print_to_pdf`: invalid type: string \"595.28\", expected f64"},
           {{{"widthPt", 595.28}, {"heightPt", nullptr}},
            "invalid args `heightPt` for command `print_to_pdf`: invalid type: null, expected f64"},
           // Whole points are numbers too: the size reaches the command.
           {{{"widthPt", 612}, {"heightPt", 792}}, "unsupported"},
       }) {
    auto answer = print(c.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, c.error) << c.args.dump();
  }
}

}  // namespace
}  // namespace scriptor
