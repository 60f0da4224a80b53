#include "telegram/tg_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace scriptor::telegram {
namespace {

namespace fs = std::filesystem;

class TgStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tg-store-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ / "session.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& text, fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
    std::ofstream(path_) << text;
    fs::permissions(path_, mode);
  }
  std::string read() {
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::shared_ptr<TgStore> load() { return TgStore::load(path_, builtin_server_table()); }

  fs::path dir_;
  fs::path path_;
};

const std::string kKey(256, '\x5a');
std::string key_hex(size_t digits) { return std::string(digits, 'A'); }

// A valid file with one changed piece.
std::string session(const std::string& home = "4", const std::string& auth_key = "\"" + key_hex(512) + "\"",
                    const std::string& tail = ",\"peers\":[{\"User\":{\"id\":7,\"auth\":99,\"bot\":false,\"is_self\":true}}]") {
  return "{\"home_dc\":" + home + ",\"dc_options\":[{\"id\":4,\"ipv4\":\"127.0.0.1:4444\",\"ipv6\":\"[::1]:4444\",\"auth_key\":" +
         auth_key + "}]" + tail + "}";
}

TEST_F(TgStoreTest, TheReadersRules) {
  struct Case {
    const char* what;
    std::string text;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"a valid file", session(), true},
      {"an upper-case key", session("4", "\"" + key_hex(512) + "\""), true},
      {"510 digits", session("4", "\"" + key_hex(510) + "\""), false},
      {"514 digits", session("4", "\"" + key_hex(514) + "\""), false},
      {"a key that is no hex", session("4", "\"" + std::string(511, 'a') + "g\""), false},
      {"no peers", session("4", "null", ""), false},
      {"a repeated key", session("4", "null", ",\"peers\":[],\"peers\":[]"), false},
      {"a repeated key in an entry", "{\"home_dc\":4,\"dc_options\":[{\"id\":4,\"id\":5,\"ipv4\":\"127.0.0.1:1\",\"ipv6\":\"[::1]:1\"}],\"peers\":[]}", false},
      {"trailing garbage", session() + "x", false},
      {"trailing white space", session() + " \n", true},
      {"an unknown peer variant", session("4", "null", ",\"peers\":[{\"Bot\":{\"id\":1}}]"), false},
      {"an unknown key", session("4", "null", ",\"peers\":[],\"extra\":1"), true},
      {"an IPv6 address as IPv4", "{\"home_dc\":4,\"dc_options\":[{\"id\":4,\"ipv4\":\"[::1]:1\",\"ipv6\":\"[::1]:1\"}],\"peers\":[]}", false},
      {"a home that is no integer", session("4.5"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_session(c.text).has_value(), c.accepted) << c.what;
}

TEST_F(TgStoreTest, AFileBrokenAnywhereLeavesTheDefaults) {
  write(session("4", "\"" + key_hex(510) + "\""));
  const auto store = load();
  EXPECT_EQ(store->get_home_dc(), 2);
  EXPECT_EQ(format_socket_address(store->get_dc_option(4)->ipv4), "149.154.167.91:443");  // the built-in entry
  EXPECT_FALSE(store->get_dc_option(4)->auth_key.has_value());
  EXPECT_FALSE(store->get_peer(7).has_value());
  ASSERT_TRUE(store->get_dc_option(2).has_value());
  EXPECT_EQ(format_socket_address(store->get_dc_option(2)->ipv4), "149.154.167.51:443");
}

TEST_F(TgStoreTest, FileEntriesJoinTheDefaults) {
  write(session("0", "null"));
  const auto store = load();
  EXPECT_EQ(store->get_home_dc(), 2);  // 0 keeps the default
  EXPECT_EQ(format_socket_address(store->get_dc_option(4)->ipv4), "127.0.0.1:4444");  // the file's entry
  EXPECT_FALSE(store->get_dc_option(4)->auth_key.has_value());
  EXPECT_TRUE(store->get_dc_option(1).has_value());
  EXPECT_EQ(store->get_peer_ref(7)->access_hash, 99);
}

TEST_F(TgStoreTest, SavedSessionReadsBackAndIsOwnerOnly) {
  write("{}", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  auto store = load();
  DcOption option{4, *parse_socket_address("127.0.0.1:4444"), *parse_socket_address("[::1]:4444"), kKey};
  ASSERT_TRUE(store->set_dc_option(option).ok());
  store->cache_peer(ChannelPeer{1234, -5, ChannelKind::megagroup});
  store->cache_peer(ChatPeer{1234});
  ASSERT_TRUE(store->set_home_dc(4).ok());

  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string text = read();
  EXPECT_EQ(text.find(' '), std::string::npos);
  EXPECT_EQ(text.rfind("{\"home_dc\":4,\"dc_options\":[", 0), 0u);

  const auto again = load();
  EXPECT_EQ(again->get_home_dc(), 4);
  EXPECT_EQ(again->get_dc_option(4)->auth_key, kKey);
  const auto channel = again->get_peer(-1000000001234);
  ASSERT_TRUE(channel.has_value());
  EXPECT_EQ(std::get<ChannelPeer>(*channel).kind, ChannelKind::megagroup);
  EXPECT_TRUE(std::holds_alternative<ChatPeer>(*again->get_peer(-1234)));
}

TEST_F(TgStoreTest, CachedPeersMerge) {
  auto store = load();
  store->cache_peer(UserPeer{7, 1, true, std::nullopt});
  store->cache_peer(UserPeer{7, std::nullopt, std::nullopt, false});
  auto user = std::get<UserPeer>(*store->get_peer(7));
  EXPECT_EQ(user.auth, 1);
  EXPECT_EQ(user.bot, true);
  EXPECT_EQ(user.is_self, false);
  store->cache_peer(UserPeer{7, 2, std::nullopt, std::nullopt});
  EXPECT_EQ(std::get<UserPeer>(*store->get_peer(7)).auth, 2);
}

TEST_F(TgStoreTest, UpdateStateChanges) {
  auto store = load();
  store->set_update_state(UpdateState{1, 2, 3, 4, {{10, 11}}});
  store->set_update_state(PrimaryCounters{5, 6, 7});
  store->set_update_state(SecondaryCounter{8});
  store->set_update_state(ChannelCounter{10, 99});
  const auto state = store->get_update_state();
  EXPECT_EQ(state.pts, 5);
  EXPECT_EQ(state.qts, 8);
  EXPECT_EQ(state.date, 6);
  EXPECT_EQ(state.seq, 7);
  ASSERT_EQ(state.channels.size(), 1u);
  EXPECT_EQ(state.channels[0].second, 11);
}

// Log-out closes the store, then removes the file: a save racing it must not bring it back.
TEST_F(TgStoreTest, NoFileAfterCloseRacingSaves) {
  for (int round = 0; round < 20; ++round) {
    auto store = load();
    std::thread saver([&] {
      for (int i = 0; i < 50; ++i) (void)store->set_home_dc(1 + i % 5);
    });
    std::this_thread::yield();
    store->close();
    fs::remove(path_);
    saver.join();
    EXPECT_FALSE(fs::exists(path_)) << round;
  }
}

}  // namespace
}  // namespace scriptor::telegram
