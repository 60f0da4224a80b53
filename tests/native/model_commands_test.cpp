// Model downloads against a loopback stand-in for the hub: names, one download per file, the
// progress events, and refusals that leave no file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/models/model_commands.hpp"
#include "support/dispatch.hpp"
#include "support/loopback_http_server.hpp"
#include "support/settled.hpp"
#include "support/temp_dir.hpp"

namespace scriptor::models {
namespace {

using namespace std::chrono_literals;
using scriptor::testing::contents_of;
using scriptor::testing::dispatch;
using scriptor::testing::http_response;
using scriptor::testing::LoopbackHttpServer;
using scriptor::testing::put_file;
using scriptor::testing::ReceivedRequest;
using scriptor::testing::settled;
using scriptor::testing::TempDir;
namespace fs = std::filesystem;

const std::string kHub(kModelHubPrefix);

// An answer without Content-Length, ended by closing the connection.
std::string unsized(const std::string& body) { return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body; }

class Events {
 public:
  ProgressReport report() {
    return [this](const ModelProgress& progress) {
      std::lock_guard lock(mutex_);
      seen_.push_back(progress);
    };
  }
  std::vector<ModelProgress> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ModelProgress> seen_;
};

struct Hub {
  explicit Hub(LoopbackHttpServer::Handler handler, std::optional<size_t> silent_after = std::nullopt)
      : server(std::move(handler), 0ms, silent_after) {}
  LoopbackHttpServer server;
  TempDir dir;
  Events events;

  FetchTarget target() const { return {.folder = dir.path() / "models", .hub_base = server.url("/")}; }
  Outcome<std::string> fetch(const std::string& path) { return settled(fetch_model(kHub + path, target(), events.report())); }
  std::future<Outcome<std::string>> start(const std::string& path) {
    auto promise = std::make_shared<std::promise<Outcome<std::string>>>();
    auto future = promise->get_future();
    fetch_model(kHub + path, target(), events.report()).then([promise](Outcome<std::string> outcome) { promise->set_value(std::move(outcome)); });
    return future;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    if (!fs::exists(dir.path() / "models")) return names;
    for (const auto& entry : fs::directory_iterator(dir.path() / "models")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(ModelCommands, NamesFilesAfterTheirHubPath) {
  struct Case {
    std::string url;
    std::optional<std::string> name;
  };
  for (const Case& c : std::vector<Case>{
           {kHub + "onnx-community/whisper-base/resolve/main/config.json", "onnx-community_whisper-base_resolve_main_config.json"},
           {kHub + kHub + "a/b.onnx", "a_b.onnx"},
           {kHub + "caf\xC3\xA9/x_y", "caf__x_y"},
           {kHub + "a?b=c d", "a_b_c_d"},
           {kHub, std::nullopt},
           {kHub + kHub, std::nullopt},
           {kHub + ".", std::nullopt},
           {kHub + "..", std::nullopt},
           {kHub + "x/model.part", std::nullopt},
           {"https://huggingface.co.evil.org/x", std::nullopt},
           {"http://huggingface.co/x", std::nullopt},
           {"https://example.org/x", std::nullopt},
           {"https://huggingface.co", std::nullopt},
       }) {
    EXPECT_EQ(model_file_name(c.url), c.name) << c.url;
  }
}

TEST(ModelCommands, RefusesOtherAddressesBeforeCreatingTheFolder) {
  Hub hub([](const ReceivedRequest&) { return http_response(200, {}, "x"); });
  for (const std::string& url : {std::string("https://example.org/x"), kHub + "..", kHub + "a.part"}) {
    auto answer = settled(fetch_model(url, hub.target(), hub.events.report()));
    ASSERT_FALSE(answer) << url;
    EXPECT_EQ(answer.failure().message, kUrlRefused);
  }
  EXPECT_FALSE(fs::exists(hub.dir.path() / "models"));
  EXPECT_TRUE(hub.server.requests().empty());
}

TEST(ModelCommands, AnswersAnExistingFileWithoutAsking) {
  Hub hub([](const ReceivedRequest&) { return http_response(200, {}, "fresh"); });
  fs::create_directories(hub.dir.path() / "models");
  put_file(hub.dir.path() / "models" / "kept.bin", "old");
  put_file(hub.dir.path() / "models" / "empty.bin", "");

  auto kept = hub.fetch("kept.bin");
  ASSERT_TRUE(kept) << kept.failure().message;
  EXPECT_EQ(contents_of(kept.value()), "old");
  EXPECT_TRUE(hub.server.requests().empty());
  EXPECT_TRUE(hub.events.seen().empty());

  auto empty = hub.fetch("empty.bin");
  ASSERT_TRUE(empty) << empty.failure().message;
  EXPECT_EQ(contents_of(empty.value()), "fresh");
  ASSERT_EQ(hub.server.requests().size(), 1u);
  EXPECT_EQ(hub.server.requests()[0].target, "/empty.bin");
  EXPECT_EQ(hub.server.requests()[0].header("User-Agent"), "Scriptor (thesis writing app)");
}

TEST(ModelCommands, ReportsProgressEveryTwoMillionBytesAndAtTheEnd) {
  struct Case {
    const char* name;
    std::string answer;
    std::uint64_t size;
    bool sized;
  };
  const std::string exact(2'000'000, 'a');
  const std::string large(5'000'123, 'b');
  for (const Case& c : std::vector<Case>{
           {"exactly two million bytes", http_response(200, {}, exact), exact.size(), true},
           {"a sized answer", http_response(200, {}, large), large.size(), true},
           {"an answer without a length", unsized(large), large.size(), false},
       }) {
    Hub hub([&](const ReceivedRequest&) { return c.answer; });
    auto path = hub.fetch("f.onnx");
    ASSERT_TRUE(path) << c.name << ": " << path.failure().message;
    EXPECT_EQ(fs::file_size(path.value()), c.size) << c.name;
    auto events = hub.events.seen();
    ASSERT_FALSE(events.empty()) << c.name;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i].total, c.sized ? c.size : 0) << c.name;
      EXPECT_GT(events[i].loaded - (i == 0 ? 0 : events[i - 1].loaded), kProgressStep) << c.name;
    }
    EXPECT_EQ(events.back().url, kHub + "f.onnx");
    EXPECT_EQ(events.back().loaded, c.size) << c.name;
    EXPECT_EQ(events.back().total, c.size) << c.name;
    if (c.size == kProgressStep) EXPECT_EQ(events.size(), 1u) << c.name;
    else EXPECT_GE(events.size(), 3u) << c.name;
  }
}

TEST(ModelCommands, LeavesNoFileForAFailedDownload) {
  struct Case {
    const char* name;
    std::string answer;
    std::string error_start;
  };
  for (const Case& c : std::vector<Case>{
           {"a missing file", http_response(404, {}, "Entry not found"), "HTTP 404"},
           {"a short body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" + std::string(50, 'x'), "network error: "},
           {"a redirect to plain http elsewhere", http_response(302, {{"Location", "http://127.0.0.1:9/evil"}}), "redirect refused"},
       }) {
    Hub hub([&](const ReceivedRequest&) { return c.answer; });
    auto answer = hub.fetch("m/tokenizer.json");
    ASSERT_FALSE(answer) << c.name;
    EXPECT_TRUE(answer.failure().message.starts_with(c.error_start)) << c.name << ": " << answer.failure().message;
    for (const auto& name : hub.files()) EXPECT_NE(name, "m_tokenizer.json") << c.name;
  }
}

TEST(ModelCommands, EndsADownloadWhoseBodyStallsAfterTheStallWindow) {
  // The headers and the first bytes of the body at once, then an open connection that sends nothing.
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(200, 'x');
  Hub hub([&](const ReceivedRequest&) { return answer; }, answer.size());
  FetchTarget target = hub.target();
  target.stall_window = 1s;
  const auto started = std::chrono::steady_clock::now();
  auto result = settled(fetch_model(kHub + "m/encoder_model.onnx", target, hub.events.report()));
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.failure().message.starts_with("network error: ")) << result.failure().message;
  EXPECT_GE(waited, 1s);
  EXPECT_LT(waited, 10s);
  for (const auto& name : hub.files()) EXPECT_NE(name, "m_encoder_model.onnx");
}

TEST(ModelCommands, FollowsTheHubToItsStorage) {
  Hub hub([](const ReceivedRequest& request) {
    if (request.target == "/m/resolve/main/config.json") return http_response(302, {{"Location", "/storage/abc"}});
    return http_response(200, {}, "{\"model_type\":\"whisper\"}");
  });
  auto path = hub.fetch("m/resolve/main/config.json");
  ASSERT_TRUE(path) << path.failure().message;
  EXPECT_EQ(contents_of(path.value()), "{\"model_type\":\"whisper\"}");
  EXPECT_EQ(hub.files(), std::vector<std::string>{"m_resolve_main_config.json"});
}

TEST(ModelCommands, ConcurrentDownloadsKeepTheirFilesApart) {
  const std::string onnx(3'000'000, 'o');
  const std::string data(2'500'000, 'd');
  Hub hub([&](const ReceivedRequest& request) {
    std::this_thread::sleep_for(200ms);  // so that the downloads overlap
    return http_response(200, {}, request.target.ends_with("_data") ? data : onnx);
  });
  auto model = hub.start("onnx/encoder_model.onnx");
  auto weights = hub.start("onnx/encoder_model.onnx_data");
  auto again = hub.start("onnx/encoder_model.onnx");
  for (auto* answer : {&model, &weights, &again}) ASSERT_EQ(answer->wait_for(30s), std::future_status::ready);
  auto model_path = model.get();
  auto weights_path = weights.get();
  auto again_path = again.get();
  ASSERT_TRUE(model_path && weights_path && again_path);
  EXPECT_EQ(contents_of(model_path.value()), onnx);
  EXPECT_EQ(contents_of(weights_path.value()), data);
  EXPECT_EQ(again_path.value(), model_path.value());
  EXPECT_EQ(hub.server.requests().size(), 2u) << "one download per file";
  EXPECT_EQ(hub.files(), (std::vector<std::string>{"onnx_encoder_model.onnx", "onnx_encoder_model.onnx_data"}));
}

TEST(ModelCommands, SizesAndClearsTheFolderWithoutFollowingLinks) {
  TempDir dir;
  const fs::path models = dir.path() / "models";
  EXPECT_EQ(folder_size(models).value(), 0u);
  fs::create_directories(models / "sub");
  put_file(models / "a.onnx", std::string(1000, 'a'));
  put_file(models / "sub" / "deep.bin", std::string(5000, 'x'));
  put_file(dir.path() / "outside.bin", std::string(9000, 'o'));
  fs::create_symlink(dir.path() / "outside.bin", models / "link.bin");
  const auto size = folder_size(models);
  ASSERT_TRUE(size);
  const auto own = [](const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return static_cast<std::uint64_t>(status.st_size);
  };
  EXPECT_EQ(size.value(), 1000 + own(models / "sub") + own(models / "link.bin"));
  ASSERT_TRUE(remove_folder(models));
  EXPECT_FALSE(fs::exists(models));
  EXPECT_EQ(contents_of(dir.path() / "outside.bin").size(), 9000u);
  EXPECT_EQ(folder_size(models).value(), 0u);
  EXPECT_TRUE(remove_folder(models)) << "a missing folder is no error";
}

TEST(ModelCommands, CommandsCheckTheirArguments) {
  for (const nlohmann::json& args : {nlohmann::json::object(), nlohmann::json{{"url", 3}}}) {
    auto answer = dispatch("model_fetch", args).answer();
    EXPECT_FALSE(answer.ok) << args.dump();
  }
  auto refused = dispatch("model_fetch", {{"url", "https://example.org/x"}}).answer();
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, kUrlRefused);
}

}  // namespace
}  // namespace scriptor::models
