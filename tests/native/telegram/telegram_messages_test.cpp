#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "lib/storage/user_chosen_files.hpp"
#include "service_fixture.hpp"
#include "telegram/tg_messages.hpp"

namespace scriptor::telegram {
namespace {

namespace fs = std::filesystem;
using testing::error_of;
using testing::FakeTelegram;
using testing::wait;

// The fake's contents of file `id` (tests/fakes/telegram/messages.mjs, fileBytes).
std::string fake_file_bytes(std::int64_t id, std::size_t size) {
  std::string out(size, '\0');
  std::uint32_t x = static_cast<std::uint32_t>(id);
  if (x == 0) x = 1;
  for (auto& byte : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = static_cast<char>(x & 0xff);
  }
  return out;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string hex_sha256(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char byte : crypto::sha256(bytes)) out += {kDigits[byte >> 4], kDigits[byte & 15]};
  return out;
}

std::vector<nlohmann::json> events(FakeTelegram& fake, const std::string& name) {
  std::vector<nlohmann::json> found;
  for (const auto& event : fake.log())
    if (event["event"] == name) found.push_back(event);
  return found;
}

TEST(TelegramFileNames, SafeNames) {
  const std::string long_stem(200, 'a');
  const std::string cyrillic_120 = [] {
    std::string text;
    for (int i = 0; i < 116; ++i) text += "\xd0\xb4";  // д, two bytes
    return text + ".ogg";
  }();
  const std::string three_byte_120 = [] {
    std::string text;
    for (int i = 0; i < 116; ++i) text += "\xe6\x96\x87";  // 文, three bytes
    return text + ".png";
  }();
  struct Case {
    std::string given, safe;
  };
  const std::vector<Case> cases = {
      {"../../x.pdf", "_.._x.pdf"},
      {"  .hidden  ", "hidden"},
      {"a\tb\x7f" "c\xc2\x85" "d", "a_b_c_d"},
      {"w:*?\"<>|\\/", "w_________"},
      {"...", "file"},
      {"   ", "file"},
      {"", "file"},
      {long_stem, std::string(120, 'a')},
      {cyrillic_120, cyrillic_120},                                    // 236 bytes: fits
      {three_byte_120, [] {                                            // 352 bytes: the stem gives way
         std::string text;
         for (int i = 0; i < 83; ++i) text += "\xe6\x96\x87";
         return text + ".png";
       }()},
  };
  for (const auto& c : cases) {
    const auto safe = tg_safe_file_name(c.given);
    EXPECT_EQ(safe, c.safe) << c.given;
    EXPECT_LE(safe.size(), 255u);
  }
}

TEST(TelegramFileNames, ExtensionsAndMimeTypes) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> extensions = {
      {std::nullopt, "jpg"},     {"image/jpeg", "jpg"}, {"image/heic", "heic"},  {"audio/ogg", "ogg"},
      {"AUDIO/OGG", "bin"},      {"audio/x-m4a", "m4a"}, {"audio/x-wav", "wav"}, {"video/quicktime", "mov"},
      {"application/pdf", "pdf"}, {"application/epub+zip", "bin"}, {"", "bin"},
  };
  for (const auto& [mime, extension] : extensions) EXPECT_EQ(tg_media_extension(mime), extension) << mime.value_or("photo");
  const std::vector<std::pair<std::string, std::string>> mimes = {
      {"tesi.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"tesi.ODT", "application/vnd.oasis.opendocument.text"},
      {"nota.m4a", "audio/mp4"},
      {"pagina.html", "text/html"},
      {"appunti.md", "text/markdown"},
      {"archivio.tar.gz", "application/octet-stream"},
      {".bashrc", "application/octet-stream"},
      {"senza", "application/octet-stream"},
  };
  for (const auto& [name, mime] : mimes) EXPECT_EQ(tg_mime_for_name(name), mime) << name;
}

class TelegramMessagesTest : public testing::TelegramServiceFixture {
 protected:
  void SetUp() override {
    TelegramServiceFixture::SetUp();
    telegram_ = service(fake_);
    sign_in(*telegram_, "+391110000");
  }

  FakeTelegram fake_;
  std::unique_ptr<TelegramService> telegram_;
};

TEST_F(TelegramMessagesTest, SavedMessagesWithEveryKindOfMedia) {
  const auto saved = wait(telegram_->saved_messages(0, 0, 1000));
  ASSERT_TRUE(saved.ok()) << saved.error();
  struct Expected {
    std::int32_t id;
    const char* kind;  // "" for no media
    std::optional<std::string> name = std::nullopt, mime = std::nullopt;
    std::optional<double> size = std::nullopt, duration = std::nullopt;
  };
  const std::vector<Expected> expected = {
      {405, ""},
      {407, "link"},
      {408, "pdf", "../../x.pdf", "application/pdf", 3000},
      {409, "image", std::nullopt, "image/png", 2000},
      {410, "video", std::nullopt, "video/mp4", 5000, 3.5},
      {411, "file", std::nullopt, std::nullopt, 100},
      {412, "other"},
      {413, "file", " .nascosto ", "application/zip", 100},
      {414, "other"},
      {415, "image", std::nullopt, "image/webp", 500},
      {416, ""},
      {417, "photo", std::nullopt, "image/jpeg", 1200000},
      {418, "audio", std::nullopt, "audio/ogg", 6000, 4},
      {419, "audio", std::nullopt, "audio/ogg", 6000, 2},
      {420, "photo", std::nullopt, "image/jpeg", 40000},
      {421, "photo", std::nullopt, "image/jpeg", 40000},
      {422, "photo", std::nullopt, "image/jpeg", 40000},
      {423, ""},
  };
  ASSERT_EQ(saved.value().size(), expected.size());  // the service message 406 is left out
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& message = saved.value()[i];
    const auto& want = expected[i];
    SCOPED_TRACE(want.id);
    EXPECT_EQ(message.id, want.id);
    EXPECT_EQ(message.date, 1700000000 + want.id);
    if (!*want.kind) {
      EXPECT_FALSE(message.media);
      continue;
    }
    ASSERT_TRUE(message.media);
    EXPECT_EQ(message.media->kind, want.kind);
    EXPECT_EQ(message.media->name, want.name);
    EXPECT_EQ(message.media->mime, want.mime);
    EXPECT_EQ(message.media->size, want.size);
    EXPECT_EQ(message.media->duration, want.duration);
  }
  const auto& link = *saved.value()[1].media;
  EXPECT_EQ(link.url, "https://example.org/articolo");
  EXPECT_EQ(link.title, "Un articolo");
  EXPECT_EQ(saved.value()[1].text, "guarda");
  const std::int64_t album = 0x7000000000000001;
  for (std::size_t i : {14, 15, 16}) EXPECT_EQ(saved.value()[i].album, album);
  EXPECT_EQ(saved.value()[13].album, std::nullopt);
  EXPECT_EQ(saved.value()[16].text, "tre foto");
  EXPECT_TRUE(saved.value()[10].forwarded);  // a channel's post with its buttons
  EXPECT_TRUE(saved.value().back().forwarded);
  EXPECT_FALSE(saved.value()[0].forwarded);
}

TEST_F(TelegramMessagesTest, WalksStopAtTheHandledIdTheCapOrTheOldest) {
  auto ids = [&](std::int32_t after, std::uint64_t limit, std::int32_t before) {
    std::vector<std::int32_t> out;
    const auto saved = wait(telegram_->saved_messages(0, after, limit, before));
    EXPECT_TRUE(saved.ok()) << saved.error();
    if (saved)
      for (const auto& message : saved.value()) out.push_back(message.id);
    return out;
  };
  struct Case {
    std::int32_t after;
    std::uint64_t limit;
    std::int32_t before;
    std::vector<std::int32_t> ids;
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {423, 60, 0, {}, 1},                   // nothing new: one request
      {420, 60, 0, {421, 422, 423}, 1},
      {0, 0, 0, {423}, 1},                   // limit 0 reads as 1
      {0, 3, 0, {421, 422, 423}, 1},
      {0, 2, 408, {405, 407}, 2},           // below 408; the service message does not count
      {0, 2, 410, {408, 409}, 1},
      {0, 1, 407, {405}, 2},
      {0, 30, 0, {405, 407, 408, 409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419, 420, 421, 422, 423}, 1},
  };
  for (const auto& c : cases) {
    const auto before = events(fake_, "history").size();
    EXPECT_EQ(ids(c.after, c.limit, c.before), c.ids) << c.after << " " << c.limit << " " << c.before;
    EXPECT_EQ(events(fake_, "history").size() - before, c.requests) << c.after << " " << c.limit << " " << c.before;
  }
}

TEST_F(TelegramMessagesTest, HistoryPagesOfAHundredAndNoMoreThanTheCapMissing) {
  fake_.set_up({{"saved", {{"count", 5000}}}});
  const auto saved = wait(telegram_->saved_messages(0, 4000, 150));
  ASSERT_TRUE(saved.ok()) << saved.error();
  ASSERT_EQ(saved.value().size(), 150u);
  EXPECT_EQ(saved.value().front().id, 4851);
  EXPECT_EQ(saved.value().back().id, 5000);
  std::vector<std::int32_t> limits;
  for (const auto& event : events(fake_, "history")) limits.push_back(event["limit"]);
  EXPECT_EQ(limits, (std::vector<std::int32_t>{100, 50}));
}

TEST_F(TelegramMessagesTest, Downloads) {
  struct Case {
    std::int32_t message;
    std::string name;           // empty: the download fails
    std::string error;
    std::int64_t file_id = 0;   // the fake's file
    std::size_t size = 0;
  };
  const std::vector<Case> cases = {
      {408, "_.._x.pdf", "", 9408, 3000},
      {409, "telegram-allegato-409.png", "", 9409, 2000},
      {411, "telegram-allegato-411.bin", "", 9411, 100},
      {413, "nascosto", "", 9413, 100},
      {417, "telegram-foto-417.jpg", "", 9417, 1200000},  // three parts, on data centre 2
      {418, "telegram-vocale-418.ogg", "", 9418, 6000},
      {419, "telegram-allegato-419.bin", "", 9419, 6000},  // AUDIO/OGG as stored
      {405, "", "Il messaggio non ha allegati."},
      {406, "", "Il messaggio non ha allegati."},
      {999, "", "Messaggio non trovato."},
      {412, "", "this attachment has no file to download"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto downloaded = wait(telegram_->download(0, c.message));
    if (c.name.empty()) {
      EXPECT_EQ(downloaded.ok() ? "" : downloaded.error(), c.error);
      continue;
    }
    ASSERT_TRUE(downloaded.ok()) << downloaded.error();
    const fs::path folder = dir_ / "files" / std::to_string(c.message);
    EXPECT_EQ(downloaded.value().path, (folder / c.name).string());
    EXPECT_EQ(downloaded.value().name, c.name);
    EXPECT_TRUE(read_all(folder / c.name) == fake_file_bytes(c.file_id, c.size));
    // Nothing else is left in the folder: the part file was renamed.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
  // The photo's parts came from data centre 2, authorised once with an exported grant.
  EXPECT_EQ(events(fake_, "import").size(), 1u);
  std::vector<std::int64_t> offsets;
  for (const auto& part : events(fake_, "getFile"))
    if (part["dc"] == 2) offsets.push_back(part["offset"]);
  EXPECT_EQ(offsets, (std::vector<std::int64_t>{0, 524288, 1048576}));
}

// Parts go four at a time and never past the document's end: the part at the end is
// asked for only when the size is a whole number of parts, to see that nothing follows.
TEST_F(TelegramMessagesTest, LargeDownloadsAskForEachPartOnce) {
  constexpr std::int64_t kPart = 512 * 1024;
  for (const std::int64_t size : {6 * kPart - 100, 4 * kPart}) {
    SCOPED_TRACE(size);
    const auto document = fake_.set_up({{"document", {{"size", size}}}});
    const std::size_t before = events(fake_, "getFile").size();
    const auto downloaded = wait(telegram_->download(0, document["id"].get<std::int32_t>()));
    ASSERT_TRUE(downloaded.ok()) << downloaded.error();
    EXPECT_TRUE(read_all(downloaded.value().path) ==
                fake_file_bytes(document["fileId"].get<std::int64_t>(), static_cast<std::size_t>(size)));
    std::vector<std::int64_t> offsets, expected;
    const auto parts = events(fake_, "getFile");
    for (std::size_t i = before; i < parts.size(); ++i) offsets.push_back(parts[i]["offset"]);
    for (std::int64_t offset = 0; offset <= size; offset += kPart) expected.push_back(offset);
    EXPECT_EQ(offsets, expected);
  }
}

TEST_F(TelegramMessagesTest, DialogsSkipBotsAndBroadcastsAndTheirPeersReachTheFile) {
  const auto dialogs = wait(telegram_->dialogs(0, 1000));
  ASSERT_TRUE(dialogs.ok()) << dialogs.error();
  struct Expected {
    std::int64_t id, auth;
    const char* name;
    const char* kind;
  };
  const std::vector<Expected> expected = {
      {1001, 0x7fffffffffff0001, "", "self"},
      {2001, 0x7ffffffffffff001, "Bruno", "user"},
      {-3001, 0, "Seminario", "group"},
      {-1000000004001, 0x7ffffffffffff401, "Laureandi", "group"},
  };
  ASSERT_EQ(dialogs.value().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(dialogs.value()[i].id, expected[i].id);
    EXPECT_EQ(dialogs.value()[i].auth, expected[i].auth);
    EXPECT_EQ(dialogs.value()[i].name, expected[i].name);
    EXPECT_EQ(dialogs.value()[i].kind, expected[i].kind);
  }
  EXPECT_EQ(wait(telegram_->dialogs(0, 0)).value().size(), 1u);
  const auto peers = session_json()["peers"];
  bool stored = false;
  for (const auto& peer : peers) stored = stored || peer.dump().find("2001") != std::string::npos;
  EXPECT_TRUE(stored) << peers.dump();
}

TEST_F(TelegramMessagesTest, DialogsPageOnFromTheLastDialogUpToThreeHundred) {
  fake_.set_up({{"people", {{"count", 400}}}});
  const auto dialogs = wait(telegram_->dialogs(0, 1000));
  ASSERT_TRUE(dialogs.ok()) << dialogs.error();
  ASSERT_EQ(dialogs.value().size(), 300u);
  EXPECT_EQ(dialogs.value()[1].name, "Bruno");
  EXPECT_EQ(dialogs.value()[2].name, "Persona 0");  // the bot between them is left out
  EXPECT_EQ(dialogs.value().back().name, "Persona 297");
  EXPECT_EQ(dialogs.value().back().auth, 0x7ffffffffff00000 + 297);
  std::vector<std::int32_t> starts;
  for (const auto& page : events(fake_, "dialogs")) starts.push_back(page["start"]);
  EXPECT_EQ(starts, (std::vector<std::int32_t>{0, 100, 200, 300}));
}

TEST_F(TelegramMessagesTest, SendsArriveAsSent) {
  ASSERT_TRUE(wait(telegram_->dialogs(0, 10)).ok());
  const std::int64_t bruno_hash = 0x7ffffffffffff001;
  // What the page sends back after the hash went through a JavaScript number.
  const auto rounded = static_cast<std::int64_t>(static_cast<double>(bruno_hash) - 4096.0);
  ASSERT_NE(rounded, bruno_hash);

  const fs::path chosen = dir_ / "capitolo 1.pdf";
  const std::string contents = fake_file_bytes(77, 1300000);
  std::ofstream(chosen, std::ios::binary) << contents;
  storage::user_chosen_files().remember(chosen);
  const fs::path unchosen = dir_ / "altro.pdf";
  std::ofstream(unchosen) << "x";

  struct Case {
    TgPeer peer;
    std::string text;
    std::optional<std::string> path;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{123, 456, "", "self"}, "solo testo", std::nullopt, ""},
      {{1001, 0, "", "self"}, "percorso vuoto", "", ""},
      {{2001, rounded, "Bruno", "user"}, "a Bruno", chosen.string(), ""},
      {{-3001, 0, "Seminario", "group"}, "al gruppo", std::nullopt, ""},
      {{2001, 0, "Bruno", "user"}, "mai scelto", unchosen.string(), "file non consentito"},
      {{2001, 0, "Bruno", "user"}, "assente", (dir_ / "assente.pdf").string(),
       "No such file or directory (os error 2)"},
      {{5555, 1, "Ignoto", "user"}, "sconosciuto", std::nullopt, "rpc error 400: PEER_ID_INVALID"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(wait(telegram_->send(0, c.peer, c.text, c.path))), c.error) << c.text;

  const auto sent = events(fake_, "sent");
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0]["peer"], (nlohmann::json{{"self", true}}));
  EXPECT_EQ(sent[0]["text"], "solo testo");
  EXPECT_FALSE(sent[0].contains("file"));
  EXPECT_EQ(sent[1]["text"], "percorso vuoto");
  EXPECT_EQ(sent[2]["peer"], (nlohmann::json{{"user", "2001"}, {"hash", std::to_string(bruno_hash)}}));
  EXPECT_EQ(sent[2]["text"], "a Bruno");
  EXPECT_EQ(sent[2]["file"]["name"], "capitolo 1.pdf");
  EXPECT_EQ(sent[2]["file"]["mime"], "application/pdf");
  EXPECT_EQ(sent[2]["file"]["attributes"], (nlohmann::json{"capitolo 1.pdf"}));
  EXPECT_EQ(sent[2]["file"]["forceFile"], true);
  EXPECT_EQ(sent[2]["file"]["big"], false);
  EXPECT_EQ(sent[2]["file"]["sha256"], hex_sha256(contents));
  EXPECT_EQ(sent[3]["peer"], (nlohmann::json{{"chat", "3001"}}));
}

// Files of several batches of parts arrive whole, through saveBigFilePart from 10 MB.
TEST_F(TelegramMessagesTest, LargeFilesArriveWhole) {
  struct Case {
    std::size_t size;
    bool big;
  };
  for (const auto& c : {Case{5 * 512 * 1024 - 7, false}, Case{10 * 1024 * 1024 + 1, true}}) {
    SCOPED_TRACE(c.size);
    const fs::path chosen = dir_ / ("grande-" + std::to_string(c.size) + ".bin");
    const std::string contents = fake_file_bytes(static_cast<std::int64_t>(c.size), c.size);
    std::ofstream(chosen, std::ios::binary) << contents;
    storage::user_chosen_files().remember(chosen);
    EXPECT_EQ(error_of(wait(telegram_->send(0, {0, 0, "", "self"}, "", chosen.string()))), "");
    const auto sent = events(fake_, "sent");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back()["file"]["big"], c.big);
    EXPECT_EQ(sent.back()["file"]["size"], c.size);
    EXPECT_EQ(sent.back()["file"]["sha256"], hex_sha256(contents));
  }
}

TEST_F(TelegramMessagesTest, BytesGoThroughAnOutboxFolderOfTheirOwn) {
  const std::string small = fake_file_bytes(5, 2000);
  const std::string big = fake_file_bytes(6, 10 * 1024 * 1024);  // from 10 MB: the big-file parts
  EXPECT_EQ(error_of(wait(telegram_->send_bytes(0, {1001, 0, "", "self"}, "la tesi", "../Tesi finale.docx", small))), "");
  EXPECT_EQ(error_of(wait(telegram_->send_bytes(0, {1001, 0, "", "self"}, "", "grande.bin", big))), "");
  const auto sent = events(fake_, "sent");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["file"]["name"], "_Tesi finale.docx");
  EXPECT_EQ(sent[0]["file"]["mime"], "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  EXPECT_EQ(sent[0]["file"]["sha256"], hex_sha256(small));
  EXPECT_EQ(sent[0]["text"], "la tesi");
  EXPECT_EQ(sent[1]["file"]["big"], true);
  EXPECT_EQ(sent[1]["file"]["sha256"], hex_sha256(big));
  // The outbox keeps nothing once the sends are over.
  EXPECT_TRUE(fs::is_empty(dir_ / "outbox"));

  // A failed send still clears its folder.
  EXPECT_EQ(error_of(wait(telegram_->send_bytes(0, {5555, 1, "", "user"}, "", "x.txt", "x"))),
            "rpc error 400: PEER_ID_INVALID");
  EXPECT_TRUE(fs::is_empty(dir_ / "outbox"));
}

TEST(TelegramChosenFiles, RemembersCanonicalPathsWithinItsCapacity) {
  char pattern[] = "/tmp/tg-chosen-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "link");
  storage::ChosenFiles files(2);
  files.remember(dir / "link" / "a.txt");  // not there yet: a save dialog's answer
  files.remember(dir / "real" / ".." / "real" / "b.txt");
  EXPECT_TRUE(files.contains(dir / "real" / "a.txt"));
  EXPECT_TRUE(files.contains(dir / "real" / "b.txt"));
  EXPECT_FALSE(files.contains(dir / "link" / "a.txt"));  // callers ask with a resolved path
  files.remember(dir / "real" / "c.txt");
  EXPECT_FALSE(files.contains(dir / "real" / "a.txt"));  // the earliest goes first
  EXPECT_TRUE(files.contains(dir / "real" / "c.txt"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace scriptor::telegram
