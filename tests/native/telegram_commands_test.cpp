// The Telegram message commands' own part: the shapes the page reads, and the arguments
// refused before the client is asked.
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>

#include "lib/telegram/tg_commands.hpp"

namespace scriptor::telegram {
namespace {

using nlohmann::json;

TEST(TelegramJson, MessagesMediaPeersAndDownloads) {
  TgMessage text;
  text.id = 405;
  text.date = 1700000405;
  text.text = "un appunto";
  EXPECT_EQ(json(text), json::parse(R"({"id":405,"date":1700000405,"text":"un appunto","album":null,"media":null,
                                        "forwarded":false})"));

  TgMessage voice;
  voice.id = 420;
  voice.date = 1700000420;
  voice.album = 0x7000000000000001;
  voice.forwarded = true;
  voice.media.emplace();
  voice.media->kind = "audio";
  voice.media->mime = "audio/ogg";
  voice.media->size = 6000;
  voice.media->duration = 4.5;
  EXPECT_EQ(json(voice), json::parse(R"({"id":420,"date":1700000420,"text":"","album":8070450532247928833,
      "media":{"kind":"audio","name":null,"mime":"audio/ogg","size":6000.0,"duration":4.5,"url":null,"title":null},
      "forwarded":true})"));

  EXPECT_EQ(json(TgPeer{-1000000004001, 9223372036854772737, "Laureandi", "group"}),
            json::parse(R"({"id":-1000000004001,"auth":9223372036854772737,"name":"Laureandi","kind":"group"})"));
  EXPECT_EQ(json(TgDownloadResult{"/d/files/417/telegram-foto-417.jpg", "telegram-foto-417.jpg"}),
            json::parse(R"({"path":"/d/files/417/telegram-foto-417.jpg","name":"telegram-foto-417.jpg"})"));
}

// Bad Base64 is refused before the service, the Telegram folder or the outbox are touched
// (no application is needed to get there).
TEST(TelegramCommands, BytesThatAreNotBase64AreRefusedBeforeAnyWrite) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"QUJ", "Invalid padding."},
                                                                  {"Q", "Invalid input length."}};
  for (const auto& [text, error] : cases) {
    std::promise<std::string> answer;
    tg::tg_send_bytes(nullptr, 0, {1, 0, "", "self"}, "", "x.txt", text).then([&answer](Outcome<Unit> sent) {
      answer.set_value(sent ? "" : sent.error());
    });
    EXPECT_EQ(answer.get_future().get(), error) << text;
  }
}

}  // namespace
}  // namespace scriptor::telegram
