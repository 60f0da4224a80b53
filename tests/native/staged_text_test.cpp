// Texts sent in parts and the file commands that take them, through the registry as the
// page calls them: answered from a worker, in the order they were sent.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "lib/staged_text.hpp"
#include "support/dispatch.hpp"
#include "support/temp_dir.hpp"

namespace scriptor {
namespace {

using nlohmann::json;
using testing::contents_of;
using testing::dispatch;

TEST(StagedText, PartsJoinIntoOneArgumentUntilDropped) {
  testing::TempDir dir;
  const std::string target = dir / "tesi.scriptor";
  for (const char* part : {"{\"t\":\"citt", "\xC3\xA0 \xF0\x9F\x98\x80", "\"}"}) {
    ASSERT_TRUE(dispatch("stage_text", {{"id", "t1"}, {"part", part}}).answer().ok);
  }
  const auto written = dispatch("write_text_file", {{"path", target}, {"contents", {{"staged", "t1"}}}}).answer();
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_NE(written.thread, std::this_thread::get_id());
  EXPECT_EQ(contents_of(target), "{\"t\":\"citt\xC3\xA0 \xF0\x9F\x98\x80\"}");
  // A write leaves the text for the next file that gets the same text.
  EXPECT_EQ(staged_text("t1"), contents_of(target));

  ASSERT_TRUE(dispatch("drop_staged", {{"id", "t1"}}).answer().ok);
  const auto late = dispatch("write_text_file", {{"path", dir / "late.scriptor"}, {"contents", {{"staged", "t1"}}}}).answer();
  EXPECT_EQ(late.error, "invalid args `contents` for command `write_text_file`: staged text \"t1\" is not there");
  EXPECT_FALSE(std::filesystem::exists(dir / "late.scriptor"));
}

TEST(StagedText, KeptPiecesJoinTextsWithoutCrossingAgain) {
  const std::size_t before = staged_size();
  ASSERT_TRUE(keep_part("k1", "IMA"));
  ASSERT_TRUE(keep_part("k1", "GE"));
  for (const char* id : {"t3", "t4"}) {
    ASSERT_TRUE(stage_text(id, "["));
    ASSERT_TRUE(stage_kept(id, "k1"));
    ASSERT_TRUE(stage_kept(id, "k1"));  // the same image twice
    ASSERT_TRUE(stage_text(id, "]"));
  }
  EXPECT_EQ(staged_text("t3"), "[IMAGEIMAGE]");
  EXPECT_EQ(staged_size(), before + 5 + 4);
  // Forgotten, the piece stays in the texts that hold it and cannot join another.
  ASSERT_TRUE(dispatch("forget_kept", {{"keys", {"k1"}}}).answer().ok);
  EXPECT_EQ(stage_kept("t4", "k1").error(), "kept text \"k1\" is not there");
  EXPECT_EQ(staged_text("t4"), "[IMAGEIMAGE]");
  drop_staged("t3");
  EXPECT_EQ(staged_size(), before + 5 + 2);
  drop_staged("t4");
  EXPECT_EQ(staged_size(), before);
}

TEST(StagedText, OnlyAnObjectNamingAStagedTextStandsForAString) {
  const json refused[] = {{{"staged", 1}}, {{"staged", "t2"}, {"more", 1}}, json::object(), json::array({"t2"})};
  ASSERT_TRUE(dispatch("stage_text", {{"id", "t2"}, {"part", "x"}}).answer().ok);
  for (const json& contents : refused) {
    const auto answer = dispatch("write_text_file", {{"path", "/nonexistent/x"}, {"contents", contents}}).answer();
    EXPECT_FALSE(answer.ok) << contents;
    EXPECT_NE(answer.error.find("expected a string"), std::string::npos) << answer.error;
  }
  drop_staged("t2");
}

TEST(StagedText, WritesLandInTheOrderTheyWereSent) {
  testing::TempDir dir;
  const std::string target = dir / "tesi.scriptor";
  std::vector<testing::Dispatched> sent;
  for (int i = 0; i < 40; ++i) {
    // Longer writes among short ones: a write that started later must not end last.
    sent.push_back(dispatch("write_text_file", {{"path", target}, {"contents", std::string(i % 3 == 1 ? 200000 : 10, 'a' + i % 26)}}));
  }
  for (const auto& call : sent) ASSERT_TRUE(call.answer().ok);
  const std::string last = contents_of(target);
  EXPECT_EQ(last.size(), 10u);
  EXPECT_EQ(last.front(), 'a' + 39 % 26);
}

}  // namespace
}  // namespace scriptor
