#include "telegram/tg_store.hpp"

#include <limits>
#include <nlohmann/json.hpp>

#include "lib/storage/atomic_write.hpp"
#include "lib/storage/file_io.hpp"

namespace scriptor::telegram {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::int64_t kChannelMark = 1000000000000;
constexpr std::size_t kAuthKeyBytes = 256;

// Builds the document like nlohmann's own parser, but a key seen twice in one object
// stops the parse: the default parser would keep the last of the two silently.
class StrictDocument : public nlohmann::json_sax<json> {
 public:
  json root;

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t&) override { return add(value); }
  bool string(string_t& value) override { return add(value); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& name) override {
    if (stack_.back()->contains(name)) return false;
    key_ = name;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  json* place(json value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    return &(parent[key_] = std::move(value));
  }
  bool add(json value) {
    place(std::move(value));
    return true;
  }
  bool open(json container) {
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::vector<json*> stack_;
  std::string key_;
};

struct Rejected {};

const json& required(const json& object, const char* name) {
  if (!object.is_object() || !object.contains(name)) throw Rejected{};
  return object[name];
}

template <class T>
T integer(const json& value) {
  if (!value.is_number_integer()) throw Rejected{};
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) throw Rejected{};
    return static_cast<T>(number);
  }
  const auto number = value.get<std::int64_t>();
  if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) throw Rejected{};
  return static_cast<T>(number);
}

// A key that may be missing or null: both count as unknown.
template <class T, class Read>
std::optional<T> optional_field(const json& object, const char* name, Read read) {
  if (!object.contains(name) || object[name].is_null()) return std::nullopt;
  return read(object[name]);
}

asio::ip::tcp::endpoint address(const json& value, bool v6) {
  if (!value.is_string()) throw Rejected{};
  const auto parsed = parse_socket_address(value.get<std::string>());
  if (!parsed || parsed->address().is_v6() != v6) throw Rejected{};
  return *parsed;
}

std::string auth_key_from_hex(const json& value) {
  if (!value.is_string()) throw Rejected{};
  const auto& hex = value.get_ref<const std::string&>();
  if (hex.size() != kAuthKeyBytes * 2) throw Rejected{};
  std::string key;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int byte = 0;
    for (char c : {hex[i], hex[i + 1]}) {
      const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : (c >= 'a' && c <= 'f')                      ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F')                      ? c - 'A' + 10
                                                                      : -1;
      if (digit < 0) throw Rejected{};
      byte = byte * 16 + digit;
    }
    key.push_back(static_cast<char>(byte));
  }
  return key;
}

std::string auth_key_to_hex(const std::string& key) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : key) {
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  return hex;
}

DcOption read_dc_option(const json& object) {
  DcOption option;
  option.id = integer<std::int32_t>(required(object, "id"));
  option.ipv4 = address(required(object, "ipv4"), false);
  option.ipv6 = address(required(object, "ipv6"), true);
  option.auth_key = optional_field<std::string>(object, "auth_key", auth_key_from_hex);
  return option;
}

constexpr std::pair<ChannelKind, const char*> kChannelKinds[] = {
    {ChannelKind::broadcast, "Broadcast"},
    {ChannelKind::megagroup, "Megagroup"},
    {ChannelKind::gigagroup, "Gigagroup"},
    {ChannelKind::community, "Community"},
};

ChannelKind channel_kind(const json& value) {
  if (value.is_string())
    for (const auto& [kind, name] : kChannelKinds)
      if (value == name) return kind;
  throw Rejected{};
}

bool boolean(const json& value) {
  if (!value.is_boolean()) throw Rejected{};
  return value.get<bool>();
}

PeerInfo read_peer(const json& object) {
  if (!object.is_object() || object.size() != 1) throw Rejected{};
  const auto& [variant, fields] = *object.items().begin();
  if (variant == "User")
    return UserPeer{integer<std::int64_t>(required(fields, "id")),
                    optional_field<std::int64_t>(fields, "auth", integer<std::int64_t>),
                    optional_field<bool>(fields, "bot", boolean), optional_field<bool>(fields, "is_self", boolean)};
  if (variant == "Chat") return ChatPeer{integer<std::int64_t>(required(fields, "id"))};
  if (variant == "Channel")
    return ChannelPeer{integer<std::int64_t>(required(fields, "id")),
                       optional_field<std::int64_t>(fields, "auth", integer<std::int64_t>),
                       optional_field<ChannelKind>(fields, "kind", channel_kind)};
  throw Rejected{};
}

template <class T>
ordered_json or_null(const std::optional<T>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json write_peer(const PeerInfo& peer) {
  struct Writer {
    ordered_json operator()(const UserPeer& user) const {
      return {{"User", {{"id", user.id}, {"auth", or_null(user.auth)}, {"bot", or_null(user.bot)}, {"is_self", or_null(user.is_self)}}}};
    }
    ordered_json operator()(const ChatPeer& chat) const { return {{"Chat", {{"id", chat.id}}}}; }
    ordered_json operator()(const ChannelPeer& channel) const {
      ordered_json kind = nullptr;
      for (const auto& [known, name] : kChannelKinds)
        if (channel.kind == known) kind = name;
      return {{"Channel", {{"id", channel.id}, {"auth", or_null(channel.auth)}, {"kind", kind}}}};
    }
  };
  return std::visit(Writer{}, peer);
}

template <class Map, class Key>
std::optional<typename Map::mapped_type> copy_of(const Map& map, const Key& key) {
  const auto found = map.find(key);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

template <class T>
void merge(std::optional<T>& stored, const std::optional<T>& incoming) {
  if (incoming) stored = incoming;
}

}  // namespace

std::int64_t marked_id(const PeerInfo& peer) {
  struct Marker {
    std::int64_t operator()(const UserPeer& user) const { return user.id; }
    std::int64_t operator()(const ChatPeer& chat) const { return -chat.id; }
    std::int64_t operator()(const ChannelPeer& channel) const { return -(kChannelMark + channel.id); }
  };
  return std::visit(Marker{}, peer);
}

std::optional<StoredSession> parse_session(std::string_view text) {
  StrictDocument document;
  // Strict: nothing but white space may follow the object.
  if (!json::sax_parse(text, &document, json::input_format_t::json, true)) return std::nullopt;
  try {
    const json& root = document.root;
    StoredSession session;
    session.home_dc = integer<std::int32_t>(required(root, "home_dc"));
    const json& dcs = required(root, "dc_options");
    const json& peers = required(root, "peers");
    if (!dcs.is_array() || !peers.is_array()) throw Rejected{};
    for (const auto& entry : dcs) {
      auto option = read_dc_option(entry);
      session.dcs[option.id] = std::move(option);
    }
    for (const auto& entry : peers) {
      auto peer = read_peer(entry);
      session.peers[marked_id(peer)] = std::move(peer);
    }
    return session;
  } catch (const Rejected&) {
    return std::nullopt;
  }
}

std::string serialise_session(const StoredSession& session) {
  ordered_json dcs = ordered_json::array();
  for (const auto& [id, option] : session.dcs)
    dcs.push_back({{"id", option.id},
                   {"ipv4", format_socket_address(option.ipv4)},
                   {"ipv6", format_socket_address(option.ipv6)},
                   {"auth_key", option.auth_key ? ordered_json(auth_key_to_hex(*option.auth_key)) : ordered_json(nullptr)}});
  ordered_json peers = ordered_json::array();
  for (const auto& [id, peer] : session.peers) peers.push_back(write_peer(peer));
  return ordered_json{{"home_dc", session.home_dc}, {"dc_options", dcs}, {"peers", peers}}.dump();
}

std::shared_ptr<TgStore> TgStore::load(std::filesystem::path path, const ServerTable& defaults) {
  StoredSession session;
  for (const auto& dc : defaults.dcs)
    session.dcs[dc.id] = DcOption{dc.id, dc.ipv4, dc.ipv6.value_or(asio::ip::tcp::endpoint(asio::ip::address_v6(), 0)),
                                  std::nullopt};
  if (auto text = storage::read_file(path)) {
    if (auto stored = parse_session(text.value())) {
      if (stored->home_dc != 0) session.home_dc = stored->home_dc;
      for (auto& [id, option] : stored->dcs) session.dcs[id] = std::move(option);
      session.peers = std::move(stored->peers);
    }
  }
  return std::shared_ptr<TgStore>(new TgStore(std::move(path), std::move(session)));
}

std::int32_t TgStore::get_home_dc() {
  auto lock = lock_store();
  return session_.home_dc;
}

Status TgStore::set_home_dc(std::int32_t id) {
  {
    auto lock = lock_store();
    session_.home_dc = id;
  }
  return save();
}

std::optional<DcOption> TgStore::get_dc_option(std::int32_t id) {
  auto lock = lock_store();
  return copy_of(session_.dcs, id);
}

Status TgStore::set_dc_option(DcOption option) {
  {
    auto lock = lock_store();
    session_.dcs[option.id] = std::move(option);
  }
  return save();
}

std::optional<PeerInfo> TgStore::get_peer(std::int64_t marked) {
  auto lock = lock_store();
  return copy_of(session_.peers, marked);
}

std::optional<PeerRef> TgStore::get_peer_ref(std::int64_t marked) {
  const auto peer = get_peer(marked);
  if (!peer) return std::nullopt;
  struct Hash {
    std::int64_t operator()(const UserPeer& user) const { return user.auth.value_or(0); }
    std::int64_t operator()(const ChatPeer&) const { return 0; }
    std::int64_t operator()(const ChannelPeer& channel) const { return channel.auth.value_or(0); }
  };
  return PeerRef{marked, std::visit(Hash{}, *peer)};
}

void TgStore::cache_peer(PeerInfo peer) {
  auto lock = lock_store();
  const auto [found, inserted] = session_.peers.try_emplace(marked_id(peer), peer);
  if (inserted || found->second.index() != peer.index()) {
    if (!inserted) found->second = std::move(peer);
    return;
  }
  if (auto* user = std::get_if<UserPeer>(&found->second)) {
    const auto& incoming = std::get<UserPeer>(peer);
    merge(user->auth, incoming.auth);
    merge(user->bot, incoming.bot);
    merge(user->is_self, incoming.is_self);
  } else if (auto* channel = std::get_if<ChannelPeer>(&found->second)) {
    const auto& incoming = std::get<ChannelPeer>(peer);
    merge(channel->auth, incoming.auth);
    merge(channel->kind, incoming.kind);
  }
}

void TgStore::cache_peers(std::vector<PeerInfo> peers) {
  for (auto& peer : peers) cache_peer(std::move(peer));
}

UpdateState TgStore::get_update_state() {
  auto lock = lock_store();
  return updates_;
}

void TgStore::set_update_state(UpdateChange change) {
  auto lock = lock_store();
  if (auto* whole = std::get_if<UpdateState>(&change)) {
    updates_ = std::move(*whole);
  } else if (auto* primary = std::get_if<PrimaryCounters>(&change)) {
    updates_.pts = primary->pts;
    updates_.date = primary->date;
    updates_.seq = primary->seq;
  } else if (auto* secondary = std::get_if<SecondaryCounter>(&change)) {
    updates_.qts = secondary->qts;
  }
  // One channel's position is not kept: the channel list changes only as a whole.
}

Status TgStore::save() {
  std::lock_guard saving(save_mutex_);
  if (closed_) return success();
  StoredSession snapshot;
  {
    auto lock = lock_store();
    snapshot = session_;
  }
  const std::string text = serialise_session(snapshot);
  (void)storage::create_dir_all(path_.parent_path());  // the write below reports what fails
  return storage::atomic_write(path_, text, storage::FileAccess::owner_only);
}

void TgStore::close() {
  std::lock_guard saving(save_mutex_);
  closed_ = true;
}

}  // namespace scriptor::telegram
