#include "telegram/tg_messages.hpp"

#include <algorithm>
#include <array>

#include "lib/utf8.hpp"

namespace scriptor::telegram {
namespace {

constexpr std::size_t kMaxNameCharacters = 120;
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::int64_t kChannelMark = 1000000000000;

// One MIME table: rows marked `downloads` are the extension table of downloaded
// attachments (compared exactly); every row guesses the type of a file being sent, the
// first row of an extension winning.
struct MimeRow {
  const char* mime;
  const char* extension;
  bool downloads;
};
constexpr std::array<MimeRow, 23> kMimeTable{{
    {"image/jpeg", "jpg", true},
    {"image/png", "png", true},
    {"image/gif", "gif", true},
    {"image/webp", "webp", true},
    {"image/heic", "heic", true},
    {"audio/ogg", "ogg", true},
    {"audio/mpeg", "mp3", true},
    {"audio/mp4", "m4a", true},
    {"audio/m4a", "m4a", true},
    {"audio/x-m4a", "m4a", true},
    {"audio/wav", "wav", true},
    {"audio/x-wav", "wav", true},
    {"audio/flac", "flac", true},
    {"audio/webm", "webm", true},
    {"video/mp4", "mp4", true},
    {"video/quicktime", "mov", true},
    {"application/pdf", "pdf", true},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx", false},
    {"application/vnd.oasis.opendocument.text", "odt", false},
    {"application/epub+zip", "epub", false},
    {"text/plain", "txt", false},
    {"text/html", "html", false},
    {"text/markdown", "md", false},
}};

// Decoded code points with their byte lengths, for cutting at whole characters.
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    out.emplace_back(text.substr(at, length));
    at += length;
  }
  return out;
}

char32_t code_point(const std::string& character) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(character[i])); };
  switch (character.size()) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1f) << 6) | (byte(1) & 0x3f);
    case 3: return ((byte(0) & 0x0f) << 12) | ((byte(1) & 0x3f) << 6) | (byte(2) & 0x3f);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3f) << 12) | ((byte(2) & 0x3f) << 6) | (byte(3) & 0x3f);
  }
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

bool is_replaced(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos;
}

std::string joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += parts[i];
  return out;
}

// The longest run of whole characters from the start that fits in `budget` bytes.
std::string cut_to_bytes(const std::vector<std::string>& parts, std::size_t from, std::size_t to, std::size_t budget) {
  std::string out;
  for (std::size_t i = from; i < to && out.size() + parts[i].size() <= budget; ++i) out += parts[i];
  return out;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

const tl::user* find_user(const std::vector<tl::User>& users, std::int64_t id) {
  for (const auto& user : users)
    if (const auto* u = std::get_if<tl::user>(&user.value); u && u->id == id) return u;
  return nullptr;
}

template <class Visitor>
const tl::Chat* find_chat(const std::vector<tl::Chat>& chats, std::int64_t id, Visitor id_of) {
  for (const auto& chat : chats)
    if (std::visit(id_of, chat.value) == id) return &chat;
  return nullptr;
}

struct ChatId {
  template <class T>
  std::int64_t operator()(const T& chat) const { return chat.id; }
};

double photo_size(const tl::photo& photo) {
  std::int64_t largest = 0;
  for (const auto& size : photo.sizes) {
    if (const auto* s = std::get_if<tl::photoSize>(&size.value)) largest = std::max<std::int64_t>(largest, s->size);
    if (const auto* s = std::get_if<tl::photoSizeProgressive>(&size.value); s && !s->sizes.empty())
      largest = std::max<std::int64_t>(largest, s->sizes.back());
    if (const auto* s = std::get_if<tl::photoCachedSize>(&size.value))
      largest = std::max<std::int64_t>(largest, static_cast<std::int64_t>(s->bytes.size()));
  }
  return static_cast<double>(largest);
}

// The size type of the photo's largest size, the one downloaded.
std::string largest_size_type(const tl::photo& photo) {
  std::string type;
  std::int64_t largest = -1;
  for (const auto& size : photo.sizes) {
    std::int64_t bytes = -1;
    std::string name;
    if (const auto* s = std::get_if<tl::photoSize>(&size.value)) bytes = s->size, name = s->type;
    if (const auto* s = std::get_if<tl::photoSizeProgressive>(&size.value); s && !s->sizes.empty())
      bytes = s->sizes.back(), name = s->type;
    if (bytes > largest) largest = bytes, type = name;
  }
  return type;
}

std::optional<std::string> own_file_name(const tl::document& document) {
  for (const auto& attribute : document.attributes)
    if (const auto* name = std::get_if<tl::documentAttributeFilename>(&attribute.value); name && !name->file_name.empty())
      return name->file_name;
  return std::nullopt;
}

std::optional<double> duration_of(const tl::document& document) {
  for (const auto& attribute : document.attributes) {
    if (const auto* video = std::get_if<tl::documentAttributeVideo>(&attribute.value)) return video->duration;
    if (const auto* audio = std::get_if<tl::documentAttributeAudio>(&attribute.value)) return audio->duration;
  }
  return std::nullopt;
}

std::string document_kind(const std::string& mime) {
  if (starts_with(mime, "image/")) return "image";
  if (mime == "application/pdf") return "pdf";
  if (starts_with(mime, "audio/")) return "audio";
  if (starts_with(mime, "video/")) return "video";
  return "file";
}

TgMedia media_of_kind(std::string kind) {
  TgMedia media;
  media.kind = std::move(kind);
  return media;
}

std::string fallback_name(const char* base, std::int32_t message_id, const std::optional<std::string>& mime) {
  return std::string("telegram-") + base + "-" + std::to_string(message_id) + "." + tg_media_extension(mime);
}

}  // namespace

std::string tg_no_media_error() { return "Il messaggio non ha allegati."; }

std::string tg_safe_file_name(std::string_view text) {
  auto parts = characters(utf8_lossy(text));
  for (auto& part : parts)
    if (is_replaced(code_point(part))) part = "_";
  std::size_t begin = 0, end = parts.size();
  while (begin < end && is_white_space(code_point(parts[begin]))) ++begin;
  while (end > begin && is_white_space(code_point(parts[end - 1]))) --end;
  while (begin < end && parts[begin] == ".") ++begin;
  if (begin == end) return "file";
  end = std::min(end, begin + kMaxNameCharacters);
  std::string name = joined(parts, begin, end);
  if (name.size() <= kMaxNameBytes) return name;
  // Too long in bytes: the stem gives way so the extension, which says what the file is,
  // stays whole.
  std::size_t dot = end;
  for (std::size_t i = end; i-- > begin + 1;)
    if (parts[i] == ".") {
      dot = i;
      break;
    }
  const std::string extension = joined(parts, dot, end);
  if (dot == end || extension.size() + parts[begin].size() > kMaxNameBytes) return cut_to_bytes(parts, begin, end, kMaxNameBytes);
  return cut_to_bytes(parts, begin, dot, kMaxNameBytes - extension.size()) + extension;
}

std::string tg_media_extension(const std::optional<std::string>& mime) {
  if (!mime) return "jpg";
  for (const auto& row : kMimeTable)
    if (row.downloads && *mime == row.mime) return row.extension;
  return "bin";
}

std::string tg_mime_for_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
  const std::string extension = lower(std::string(name.substr(dot + 1)));
  for (const auto& row : kMimeTable)
    if (extension == row.extension) return row.mime;
  return "application/octet-stream";
}

std::optional<TgPeer> tg_peer_of(const tl::Peer& peer, const std::vector<tl::User>& users,
                                 const std::vector<tl::Chat>& chats) {
  if (const auto* p = std::get_if<tl::peerUser>(&peer.value)) {
    const auto* user = find_user(users, p->user_id);
    if (!user || user->bot) return std::nullopt;
    if (user->self) return TgPeer{user->id, user->access_hash.value_or(0), "", "self"};
    return TgPeer{user->id, user->access_hash.value_or(0), user->first_name.value_or(""), "user"};
  }
  if (const auto* p = std::get_if<tl::peerChat>(&peer.value)) {
    const auto* chat = find_chat(chats, p->chat_id, ChatId{});
    std::string title;
    if (chat) title = std::visit([](const auto& c) -> std::string {
      if constexpr (requires { c.title; }) return c.title;
      return "";
    }, chat->value);
    return TgPeer{-p->chat_id, 0, title, "group"};
  }
  const auto& channel_id = std::get<tl::peerChannel>(peer.value).channel_id;
  const auto* chat = find_chat(chats, channel_id, ChatId{});
  if (!chat) return std::nullopt;
  if (const auto* c = std::get_if<tl::channel>(&chat->value)) {
    if (c->broadcast) return std::nullopt;
    return TgPeer{-channel_id - kChannelMark, c->access_hash.value_or(0), c->title, "group"};
  }
  if (const auto* c = std::get_if<tl::channelForbidden>(&chat->value); c && !c->broadcast)
    return TgPeer{-channel_id - kChannelMark, c->access_hash, c->title, "group"};
  return std::nullopt;
}

std::vector<PeerInfo> peers_of(const std::vector<tl::User>& users, const std::vector<tl::Chat>& chats) {
  std::vector<PeerInfo> peers;
  for (const auto& user : users)
    if (const auto* u = std::get_if<tl::user>(&user.value); u && !u->min)
      peers.push_back(UserPeer{u->id, u->access_hash, u->bot, u->self});
  for (const auto& chat : chats) {
    if (const auto* c = std::get_if<tl::chat>(&chat.value)) peers.push_back(ChatPeer{c->id});
    if (const auto* c = std::get_if<tl::chatForbidden>(&chat.value)) peers.push_back(ChatPeer{c->id});
    if (const auto* c = std::get_if<tl::channel>(&chat.value); c && !c->min) {
      const auto kind = c->broadcast ? ChannelKind::broadcast
                        : c->gigagroup ? ChannelKind::gigagroup
                        : c->megagroup ? ChannelKind::megagroup
                                       : ChannelKind::community;
      peers.push_back(ChannelPeer{c->id, c->access_hash, kind});
    }
    if (const auto* c = std::get_if<tl::channelForbidden>(&chat.value))
      peers.push_back(ChannelPeer{c->id, c->access_hash, c->broadcast ? ChannelKind::broadcast : ChannelKind::megagroup});
  }
  return peers;
}

std::int64_t marked_id_of(const tl::Peer& peer) {
  if (const auto* p = std::get_if<tl::peerUser>(&peer.value)) return p->user_id;
  if (const auto* p = std::get_if<tl::peerChat>(&peer.value)) return -p->chat_id;
  return -std::get<tl::peerChannel>(peer.value).channel_id - kChannelMark;
}

tl::InputPeer input_peer(const TgPeer& peer, std::int64_t access_hash) {
  if (peer.kind == "self") return {tl::inputPeerSelf{}};
  if (peer.id > 0) return {tl::inputPeerUser{peer.id, access_hash}};
  if (peer.id < -kChannelMark) return {tl::inputPeerChannel{-peer.id - kChannelMark, access_hash}};
  return {tl::inputPeerChat{-peer.id}};
}

std::optional<TgMedia> tg_media_of(const tl::MessageMedia& media) {
  if (std::holds_alternative<tl::messageMediaEmpty>(media.value)) return std::nullopt;
  if (const auto* m = std::get_if<tl::messageMediaPhoto>(&media.value)) {
    TgMedia out = media_of_kind("photo");
    out.mime = "image/jpeg";
    if (m->photo)
      if (const auto* photo = std::get_if<tl::photo>(&m->photo->value)) out.size = photo_size(*photo);
    return out;
  }
  if (const auto* m = std::get_if<tl::messageMediaDocument>(&media.value)) {
    const auto* document = m->document ? std::get_if<tl::document>(&m->document->value) : nullptr;
    if (!document) return media_of_kind("file");
    const std::string mime = lower(document->mime_type);
    TgMedia out = media_of_kind(document_kind(mime));
    out.name = own_file_name(*document);
    if (!mime.empty()) out.mime = mime;
    out.size = static_cast<double>(document->size);
    out.duration = duration_of(*document);
    return out;
  }
  if (const auto* m = std::get_if<tl::messageMediaWebPage>(&media.value)) {
    TgMedia out = media_of_kind("link");
    if (const auto* page = std::get_if<tl::webPage>(&m->webpage.value)) {
      out.url = page->url;
      out.title = page->title;
    }
    return out;
  }
  return media_of_kind("other");
}

std::optional<TgMessage> tg_message_of(const tl::Message& message) {
  const auto* m = std::get_if<tl::message>(&message.value);
  if (!m) return std::nullopt;
  TgMessage out;
  out.id = m->id;
  out.date = m->date;
  out.text = m->message;
  out.album = m->grouped_id;
  if (m->media) out.media = tg_media_of(*m->media);
  out.forwarded = m->fwd_from.has_value();
  return out;
}

Outcome<Attachment> attachment_of(const tl::Message& message) {
  if (std::holds_alternative<tl::messageEmpty>(message.value)) return fail(kMessageNotFound);
  const auto* m = std::get_if<tl::message>(&message.value);
  if (!m || !m->media || std::holds_alternative<tl::messageMediaEmpty>(m->media->value)) return fail(tg_no_media_error());
  if (const auto* media = std::get_if<tl::messageMediaPhoto>(&m->media->value)) {
    const auto* photo = media->photo ? std::get_if<tl::photo>(&media->photo->value) : nullptr;
    if (!photo) return fail("the photo of this message is no longer available");
    return Attachment{{tl::inputPhotoFileLocation{photo->id, photo->access_hash, photo->file_reference,
                                                  largest_size_type(*photo)}},
                      fallback_name("foto", m->id, std::nullopt)};
  }
  if (const auto* media = std::get_if<tl::messageMediaDocument>(&m->media->value)) {
    const auto* document = media->document ? std::get_if<tl::document>(&media->document->value) : nullptr;
    if (!document) return fail("the document of this message is no longer available");
    const auto own = own_file_name(*document);
    const auto& mime = document->mime_type;
    std::string name = own ? tg_safe_file_name(*own)
                           : fallback_name(starts_with(mime, "audio/") ? "vocale" : "allegato", m->id, mime);
    return Attachment{{tl::inputDocumentFileLocation{document->id, document->access_hash, document->file_reference, ""}},
                      std::move(name), document->size};
  }
  return fail("this attachment has no file to download");
}

}  // namespace scriptor::telegram
