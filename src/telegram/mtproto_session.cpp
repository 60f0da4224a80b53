#include "telegram/mtproto_session.hpp"

#include <chrono>

#include "telegram/crypto.hpp"
#include "telegram/protocol_error.hpp"
#include "telegram/tl_codec.hpp"

namespace scriptor::telegram {
namespace {

constexpr std::size_t kKeyPrefix = 24;  // auth_key_id, msg_key
constexpr std::size_t kHeader = 32;     // salt, session id, message id, seqno, length
constexpr std::size_t kMinPadding = 12;
constexpr std::size_t kMaxPadding = 1024;

std::int64_t random_i64() {
  tl::Reader in(crypto::random_bytes(8));
  return in.i64();
}

}  // namespace

MtprotoSession::MtprotoSession(std::string auth_key)
    : auth_key_(std::move(auth_key)), auth_key_id_(crypto::auth_key_id(auth_key_)), session_id_(random_i64()) {}

std::int64_t MtprotoSession::next_msg_id() {
  using namespace std::chrono;
  const auto now = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  const auto seconds = now / 1000000000 + clock_offset_;
  const auto fraction = (now % 1000000000) * (std::int64_t{1} << 32) / 1000000000;
  std::int64_t id = ((seconds << 32) | fraction) & ~std::int64_t{3};
  if (id <= last_msg_id_) id = last_msg_id_ + 4;
  last_msg_id_ = id;
  return id;
}

void MtprotoSession::align_clock(std::int64_t server_msg_id) {
  using namespace std::chrono;
  const auto local = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  clock_offset_ = (server_msg_id >> 32) - local;
  // Ids drawn under the old offset may lie ahead; the next ones start past the server's.
  if (last_msg_id_ < server_msg_id) last_msg_id_ = server_msg_id & ~std::int64_t{3};
}

MtprotoSession::Sealed MtprotoSession::seal(std::string_view body, bool content_related) {
  const std::int64_t msg_id = next_msg_id();
  const std::int32_t seqno = content_messages_ * 2 + (content_related ? 1 : 0);
  if (content_related) ++content_messages_;
  const std::size_t padding = kMinPadding + (16 - (kHeader + body.size() + kMinPadding) % 16) % 16;
  // The packet is written around its plain text, which is then encrypted where it lies.
  tl::Writer packet;
  packet.reserve(kKeyPrefix + kHeader + body.size() + padding);
  packet.i64(auth_key_id_);
  packet.raw(std::string(16, '\0'));  // the message key, once known
  packet.i64(salt_);
  packet.i64(session_id_);
  packet.i64(msg_id);
  packet.i32(seqno);
  packet.i32(static_cast<std::int32_t>(body.size()));
  packet.raw(body);
  packet.raw(crypto::random_bytes(padding));
  std::string sealed = packet.take();
  char* const plain = sealed.data() + kKeyPrefix;
  const std::size_t plain_size = sealed.size() - kKeyPrefix;
  const std::string msg_key = crypto::message_key(auth_key_, std::string_view(plain, plain_size), true);
  const auto aes = crypto::message_aes(auth_key_, msg_key, true);
  sealed.replace(8, 16, msg_key);
  crypto::aes_ige_encrypt_in_place(plain, plain_size, aes.key, aes.iv);
  return {std::move(sealed), msg_id};
}

OpenedMessage MtprotoSession::open(std::string packet) const {
  if (packet.size() < kKeyPrefix + kHeader + kMinPadding || (packet.size() - kKeyPrefix) % 16 != 0)
    throw ProtocolError("encrypted message of a wrong length");
  tl::Reader in(packet);
  if (in.i64() != auth_key_id_) throw ProtocolError("message under another authorisation key");
  const std::string msg_key(in.take(16));
  const auto aes = crypto::message_aes(auth_key_, msg_key, false);
  // Decrypted where it arrived: the body is then cut out of the same buffer.
  const std::string_view plain(packet.data() + kKeyPrefix, packet.size() - kKeyPrefix);
  crypto::aes_ige_decrypt_in_place(packet.data() + kKeyPrefix, plain.size(), aes.key, aes.iv);
  if (crypto::message_key(auth_key_, plain, false) != msg_key) throw ProtocolError("message key does not match");
  tl::Reader fields(plain);
  OpenedMessage message;
  message.salt = fields.i64();
  if (fields.i64() != session_id_) throw ProtocolError("message of another session");
  message.msg_id = fields.i64();
  if (message.msg_id % 4 != 1 && message.msg_id % 4 != 3) throw ProtocolError("server message id of a client");
  message.seqno = fields.i32();
  const std::int32_t length = fields.i32();
  if (length < 0 || length % 4 != 0 || static_cast<std::size_t>(length) > fields.remaining())
    throw ProtocolError("message length past its packet");
  const std::size_t padding = fields.remaining() - static_cast<std::size_t>(length);
  if (padding < kMinPadding || padding > kMaxPadding) throw ProtocolError("message padding out of range");
  message.body = std::move(packet);
  message.body.erase(0, kKeyPrefix + kHeader);
  message.body.resize(static_cast<std::size_t>(length));
  return message;
}

std::string plain_packet(std::int64_t msg_id, std::string_view body) {
  tl::Writer out;
  out.i64(0);
  out.i64(msg_id);
  out.i32(static_cast<std::int32_t>(body.size()));
  out.raw(body);
  return out.take();
}

std::string open_plain_packet(std::string_view packet) {
  try {
    tl::Reader in(packet);
    if (in.i64() != 0) throw ProtocolError("encrypted answer during the key exchange");
    in.i64();
    const std::int32_t length = in.i32();
    if (length < 0 || static_cast<std::size_t>(length) != in.remaining())
      throw ProtocolError("plain message length does not match");
    return std::string(in.rest());
  } catch (const tl::DecodeError&) {
    throw ProtocolError("plain message cut short");
  }
}

}  // namespace scriptor::telegram
