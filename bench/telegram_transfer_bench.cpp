// The Telegram client against the loopback fake, ratios in one run:
//  - a 20 MB download and upload through the client, against the fake streaming the same
//    bytes over a raw loopback socket (raw time over client time; aim 0.5 or more);
//  - tg_saved_messages over 5,000 messages of which 60 are new: the requests it makes
//    (aim 1) and its time against a check that finds nothing new.
// Build and run after a build: cmake --build build --target bench_telegram_transfer &&
//   build/bench_telegram_transfer
#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <cstdio>
#include <filesystem>
#include <future>

#include "bench/median_time.hpp"
#include "lib/storage/user_chosen_files.hpp"
#include "tests/native/telegram/fake_telegram.hpp"
#include "telegram/telegram_service.hpp"

namespace {

namespace fs = std::filesystem;
using namespace scriptor;
using namespace scriptor::telegram;

constexpr std::size_t kFileBytes = 20 * 1024 * 1024;
constexpr int kRounds = 3;

template <class T>
T settled(Deferred<T> deferred) {
  std::promise<Outcome<T>> promise;
  auto future = promise.get_future();
  std::move(deferred).then([&promise](Outcome<T> outcome) { promise.set_value(std::move(outcome)); });
  auto outcome = future.get();
  if (!outcome) throw std::runtime_error(outcome.error());
  return std::move(outcome.value());
}

// The raw baseline: one connection to the fake's streaming port.
void raw_transfer(testing::FakeTelegram& fake, std::int64_t file_id, bool download) {
  const auto port = fake.set_up({{"raw", {{"size", kFileBytes}, {"id", file_id},
                                          {"direction", download ? "download" : "upload"}}}})["port"].get<int>();
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  std::string buffer(download ? 64 * 1024 : kFileBytes, '\1');
  if (!download) asio::write(socket, asio::buffer(buffer));
  asio::error_code end;
  while (socket.read_some(asio::buffer(buffer), end) > 0 && !end) {
  }
}

std::size_t history_requests(testing::FakeTelegram& fake) {
  std::size_t count = 0;
  for (const auto& event : fake.log()) count += event["event"] == "history";
  return count;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/tg-bench-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  testing::FakeTelegram fake;
  TelegramEnvironment env;
  env.dir = [dir]() -> Outcome<fs::path> { return dir; };
  env.servers = *parse_server_table(fake.table().dump());
  env.builtin_api_id = "00012345";
  env.builtin_api_hash = std::string(32, 'h');
  TelegramService telegram(std::move(env));
  settled(telegram.request_code(0, "", "+391110000"));
  settled(telegram.sign_in(0, "12345"));

  const auto document = fake.set_up({{"document", {{"size", kFileBytes}}}});
  const auto message_id = document["id"].get<std::int32_t>();
  const auto file_id = document["fileId"].get<std::int64_t>();
  const double client_down = median_ms(kRounds, [&] { settled(telegram.download(0, message_id)); });
  const double raw_down = median_ms(kRounds, [&] { raw_transfer(fake, file_id, true); });

  const fs::path upload = dir / "upload.bin";
  fs::copy_file(dir / "files" / std::to_string(message_id) / ("grande-" + std::to_string(message_id) + ".bin"), upload);
  storage::user_chosen_files().remember(upload);
  const TgPeer self{0, 0, "", "self"};
  const double client_up = median_ms(kRounds, [&] { settled(telegram.send(0, self, "", upload.string())); });
  const double raw_up = median_ms(kRounds, [&] { raw_transfer(fake, file_id, false); });

  fake.set_up({{"saved", {{"count", 5000}}}});
  const std::size_t before = history_requests(fake);
  const double with_new = median_ms(kRounds, [&] { settled(telegram.saved_messages(0, 4940, 60)); });
  const double requests = static_cast<double>(history_requests(fake) - before) / kRounds;
  const double nothing_new = median_ms(kRounds, [&] { settled(telegram.saved_messages(0, 5000, 60)); });

  std::printf("download 20 MB: client %.0f ms, raw socket %.0f ms: ratio %.2f (raw / client)\n", client_down, raw_down,
              raw_down / client_down);
  std::printf("upload 20 MB: client %.0f ms, raw socket %.0f ms: ratio %.2f (raw / client)\n", client_up, raw_up,
              raw_up / client_up);
  std::printf("saved messages, 60 new of 5000: %.1f requests; %.1f ms against %.1f ms with none new: ratio %.2f\n",
              requests, with_new, nothing_new, nothing_new / with_new);
  fs::remove_all(dir);
  return 0;
}
