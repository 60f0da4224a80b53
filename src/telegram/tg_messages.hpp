#pragma once
// What the message commands hand the page: chats as TgPeer, Saved Messages as TgMessage
// with their TgMedia, and the rules for the names of downloaded and sent files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "telegram/tg_store.hpp"
#include "telegram/tl_schema.hpp"

namespace scriptor::telegram {

// A chat between the page and the client: marked id, access hash (0 when none), display
// name and "self", "user" or "group".
struct TgPeer {
  std::int64_t id = 0;
  std::int64_t auth = 0;
  std::string name;
  std::string kind;
};

struct TgMedia {
  std::string kind;
  std::optional<std::string> name, mime;
  std::optional<double> size, duration;
  std::optional<std::string> url, title;
};

struct TgMessage {
  std::int32_t id = 0;
  std::int32_t date = 0;
  std::string text;
  std::optional<std::int64_t> album;
  std::optional<TgMedia> media;
  bool forwarded = false;
};

struct TgDownloadResult {
  std::string path;
  std::string name;
};

inline constexpr char kMessageNotFound[] = "Messaggio non trovato.";
inline constexpr char kFileNotAllowed[] = "file non consentito";
std::string tg_no_media_error();

// Control characters and /\:*?"<>| become "_", white space and leading full stops go, an
// empty name becomes "file"; at most 120 characters and 255 bytes, the stem cut before
// the extension.
std::string tg_safe_file_name(std::string_view text);
// "jpg" for a photo (no MIME type), else by the document's MIME type as stored; "bin".
std::string tg_media_extension(const std::optional<std::string>& mime);
// By the file name's extension, in any case; "application/octet-stream" when unknown.
std::string tg_mime_for_name(std::string_view name);

// The dialog's chat as the page lists it; none for bots and broadcast channels.
std::optional<TgPeer> tg_peer_of(const tl::Peer& peer, const std::vector<tl::User>& users,
                                 const std::vector<tl::Chat>& chats);
// Every user and chat of an answer, as the store keeps them.
std::vector<PeerInfo> peers_of(const std::vector<tl::User>& users, const std::vector<tl::Chat>& chats);
// A user's id, a small group's negated, a channel's negated less 10^12.
std::int64_t marked_id_of(const tl::Peer& peer);
// The recipient Telegram is told of: the own chat, or the chat by marked id and hash.
tl::InputPeer input_peer(const TgPeer& peer, std::int64_t access_hash);

// None for a service message or an empty one.
std::optional<TgMessage> tg_message_of(const tl::Message& message);
std::optional<TgMedia> tg_media_of(const tl::MessageMedia& media);

// What a message's attachment downloads from: its location, the name it gets and its
// size in bytes when the message tells it (0: unknown).
struct Attachment {
  tl::InputFileLocation location;
  std::string name;
  std::int64_t size = 0;
};
// Fails with kMessageNotFound or tg_no_media_error(); nothing to download is the failure
// text of the attachment kind.
Outcome<Attachment> attachment_of(const tl::Message& message);

}  // namespace scriptor::telegram
