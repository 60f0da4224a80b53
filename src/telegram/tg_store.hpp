#pragma once
// The Telegram session in memory behind one lock, and its file "session.json": home data
// centre, data-centre entries with their authorisation keys, known peers. The file holds
// the secret of the user's session, so it is written owner-only and removed on log-out.
#include <asio.hpp>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "lib/outcome.hpp"
#include "telegram/server_table.hpp"

namespace scriptor::telegram {

struct DcOption {
  std::int32_t id = 0;
  asio::ip::tcp::endpoint ipv4;
  asio::ip::tcp::endpoint ipv6;
  std::optional<std::string> auth_key;  // exactly 256 bytes
};

struct UserPeer {
  std::int64_t id = 0;
  std::optional<std::int64_t> auth;
  std::optional<bool> bot;
  std::optional<bool> is_self;
};
struct ChatPeer {
  std::int64_t id = 0;
};
enum class ChannelKind { broadcast, megagroup, gigagroup, community };
struct ChannelPeer {
  std::int64_t id = 0;
  std::optional<std::int64_t> auth;
  std::optional<ChannelKind> kind;
};
using PeerInfo = std::variant<UserPeer, ChatPeer, ChannelPeer>;

// A user's id as it is; a small group's negated; a channel's negated less 10^12.
std::int64_t marked_id(const PeerInfo& peer);

struct PeerRef {
  std::int64_t id = 0;  // marked
  std::int64_t access_hash = 0;
};

struct UpdateState {
  std::int32_t pts = 0, qts = 0, date = 0, seq = 0;
  std::vector<std::pair<std::int64_t, std::int32_t>> channels;
};
struct PrimaryCounters {
  std::int32_t pts = 0, date = 0, seq = 0;
};
struct SecondaryCounter {
  std::int32_t qts = 0;
};
struct ChannelCounter {
  std::int64_t channel_id = 0;
  std::int32_t pts = 0;
};
using UpdateChange = std::variant<UpdateState, PrimaryCounters, SecondaryCounter, ChannelCounter>;

// Kept for callers that test for it: a std::mutex cannot be poisoned, so no operation
// produces it.
inline constexpr char kSessionLocked[] = "sessione bloccata";

struct StoredSession {
  std::int32_t home_dc = 2;
  std::map<std::int32_t, DcOption> dcs;
  std::map<std::int64_t, PeerInfo> peers;
};

// The file's text; none when it breaks any of the reader's rules.
std::optional<StoredSession> parse_session(std::string_view text);
std::string serialise_session(const StoredSession& session);

class TgStore {
 public:
  // Never fails: a missing, unreadable or malformed file leaves the defaults.
  static std::shared_ptr<TgStore> load(std::filesystem::path path, const ServerTable& defaults);

  std::int32_t get_home_dc();
  Status set_home_dc(std::int32_t id);
  std::optional<DcOption> get_dc_option(std::int32_t id);
  Status set_dc_option(DcOption option);
  std::optional<PeerInfo> get_peer(std::int64_t marked);
  std::optional<PeerRef> get_peer_ref(std::int64_t marked);
  void cache_peer(PeerInfo peer);
  void cache_peers(std::vector<PeerInfo> peers);
  UpdateState get_update_state();
  void set_update_state(UpdateChange change);

  // Writes the session file; after close() it does nothing.
  Status save();
  // Waits for a save under way; later saves write nothing, so a file removed afterwards
  // stays removed.
  void close();
  std::unique_lock<std::mutex> lock_store() { return std::unique_lock(mutex_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  TgStore(std::filesystem::path path, StoredSession session) : path_(std::move(path)), session_(std::move(session)) {}

  const std::filesystem::path path_;
  std::mutex mutex_;
  StoredSession session_;
  UpdateState updates_;
  // Saves one at a time, each a fresh snapshot: they share the file's hidden sibling.
  // Taken before mutex_, never after it.
  std::mutex save_mutex_;
  bool closed_ = false;
};

}  // namespace scriptor::telegram
