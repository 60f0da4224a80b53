// The command registry: which names it takes, the argument errors it answers and how
// synchronous and asynchronous commands answer.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "lib/command_table.hpp"
#include "lib/open_files.hpp"
#include "support/dispatch.hpp"

namespace scriptor {
namespace {

using nlohmann::json;
using testing::dispatch;
using testing::RecordingResolver;

TEST(RegistryDispatch, NamesOutsideTheTableAreLeftToTheFramework) {
  for (const char* name : {"READ_TEXT_FILE", "Read_text_file", "read_text_file ", "read_text_filesxyz",
                           "write_files_in_dirs", "dict_rd", "dict_r", "", "selftest"}) {
    auto call = dispatch(name, json{{"path", "/x"}, {"id", "a"}});
    EXPECT_FALSE(call.handled) << name;
    EXPECT_TRUE(call.resolver->answers().empty()) << name;
  }
}

TEST(RegistryDispatch, ArgumentErrorsNameTheKeyTheCommandAndTheMismatch) {
  struct Case {
    const char* command;
    json args;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"read_text_file", json::object(), "command read_text_file missing required key path"},
           {"read_text_file", {{"Path", "/x"}}, "command read_text_file missing required key path"},
           {"write_text_file", {{"path", "/x"}}, "command write_text_file missing required key contents"},
           // Keys are read in the table's order: the first bad one is reported.
           {"write_text_file", {{"contents", 1}}, "command write_text_file missing required key path"},
           {"paths_exist", {{"paths", "x"}},
            "invalid args `paths` for command `paths_exist`: invalid type: string \"x\", expected a sequence"},
           {"paths_exist", {{"paths", json::array({"a", 1})}},
            "invalid args `paths` for command `paths_exist`: invalid type: integer `1`, expected a string"},
           {"dict_read", {{"id", nullptr}}, "invalid args `id` for command `dict_read`: invalid type: null, expected a string"},
           {"selftest_log", {{"message", true}},
            "invalid args `message` for command `selftest_log`: invalid type: boolean `true`, expected a string"},
           {"copy_file", {{"from", "/a"}, {"to", json::object()}},
            "invalid args `to` for command `copy_file`: invalid type: map, expected a string"},
           {"write_files_in_dir", {{"dir", "/tmp"}, {"files", json::array({json::array({"a"})})}},
            "invalid args `files` for command `write_files_in_dir`: invalid length 1, expected a tuple of size 2"},
           {"write_files_in_dir", {{"dir", "/tmp"}, {"files", json::array({"a"})}},
            "invalid args `files` for command `write_files_in_dir`: invalid type: string \"a\", expected a tuple of size 2"},
       }) {
    auto call = dispatch(c.command, c.args);
    ASSERT_TRUE(call.handled) << c.command;
    auto answer = call.answer();
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_EQ(answer.error, c.error);
  }
}

TEST(RegistryDispatch, SelftestCommandsAnswerNull) {
  ::testing::internal::CaptureStderr();
  auto logged = dispatch("selftest_log", {{"message", "ok"}});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[selftest] ok\n");
  for (const auto& call : {logged, dispatch("selftest_target"), dispatch("selftest_whisper")}) {
    ASSERT_TRUE(call.handled);
    auto answer = call.answer();
    EXPECT_TRUE(answer.ok);
    EXPECT_TRUE(answer.value.is_null());
  }
}

TEST(RegistryDispatch, TakeOpenFilesEmptiesTheList) {
  add_open_files({"a.scriptor", "b.scriptor"});
  EXPECT_EQ(dispatch("take_open_files").answer().value, json::array({"a.scriptor", "b.scriptor"}));
  EXPECT_EQ(dispatch("take_open_files").answer().value, json::array());
}

// A table of its own shows the asynchronous path and the exception guard.
std::atomic<int> g_waits_run{0};

Outcome<std::string> wait_on_worker(std::uint64_t seconds) {
  ++g_waits_run;
  return "waited " + std::to_string(seconds);
}

std::string throws_logic_error() { throw std::logic_error("broken invariant"); }

// Settles from a thread of its own, after the command has returned; a reading that
// throws stands for a result that cannot be converted.
Deferred<std::string> answers_later(std::string reading) {
  return Deferred<std::string>::later([](Deferred<std::string>::Settle settle) {
           std::thread([settle] {
             std::this_thread::sleep_for(std::chrono::milliseconds(30));
             settle(std::string("late"));
           }).detach();
         })
      .map([reading](std::string&& value) {
        if (reading == "throw") throw std::runtime_error("unreadable result");
        return value + " " + reading;
      });
}

Status never_runs(std::int32_t) {
  ADD_FAILURE() << "ran with a bad argument";
  return success();
}

const CommandTable& test_table() {
  static const CommandTable table{
      async("wait_on_worker", wait_on_worker, "timeoutSecs"),
      sync("throws_logic", throws_logic_error),
      sync("never_runs", never_runs, "apiId"),
      sync("answers_later", answers_later, "reading"),
  };
  return table;
}

testing::RecordedAnswer dispatch_and_wait(const char* name, json args, bool* handled) {
  auto resolver = std::make_shared<RecordingResolver>();
  framework::Invocation invocation{name, std::move(args), resolver, nullptr};
  *handled = test_table().dispatch(invocation);
  auto answer = resolver->wait_for_answer();
  if (!answer) throw std::runtime_error("no answer");
  // Give a second, wrong answer the time to show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(resolver->answers().size(), 1u) << name;
  return *answer;
}

TEST(RegistryDispatch, AsyncCommandAnswersOnceFromAWorkerThread) {
  bool handled = false;
  const int runs_before = g_waits_run;
  auto answer = dispatch_and_wait("wait_on_worker", {{"timeoutSecs", 3}}, &handled);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, "waited 3");
  EXPECT_NE(answer.thread, std::this_thread::get_id());
  EXPECT_EQ(g_waits_run, runs_before + 1);
}

TEST(RegistryDispatch, AsyncArgumentErrorIsAnsweredAndTheCommandDoesNotRun) {
  bool handled = false;
  const int runs_before = g_waits_run;
  auto answer = dispatch_and_wait("wait_on_worker", {{"timeoutSecs", -1}}, &handled);
  EXPECT_TRUE(handled);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "invalid args `timeoutSecs` for command `wait_on_worker`: invalid value: integer `-1`, expected u64");
  EXPECT_NE(answer.thread, std::this_thread::get_id());
  EXPECT_EQ(g_waits_run, runs_before);
}

TEST(RegistryDispatch, AThrownExceptionBecomesTheErrorAnswer) {
  bool handled = false;
  auto answer = dispatch_and_wait("throws_logic", json::object(), &handled);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "broken invariant");
}

TEST(RegistryDispatch, ADeferredResultIsAnsweredOnceWhenItArrives) {
  for (auto [reading, ok, text] : {std::tuple{"plain", true, "late plain"}, {"throw", false, "unreadable result"}}) {
    bool handled = false;
    auto answer = dispatch_and_wait("answers_later", {{"reading", reading}}, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(answer.ok, ok) << reading;
    EXPECT_EQ(ok ? answer.value.get<std::string>() : answer.error, text);
    EXPECT_NE(answer.thread, std::this_thread::get_id());
  }
}

TEST(RegistryDispatch, I32OutOfRangeStopsTheCall) {
  bool handled = false;
  auto answer = dispatch_and_wait("never_runs", {{"apiId", 2147483648LL}}, &handled);
  EXPECT_EQ(answer.error, "invalid args `apiId` for command `never_runs`: invalid value: integer `2147483648`, expected i32");
}

}  // namespace
}  // namespace scriptor
