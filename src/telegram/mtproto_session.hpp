#pragma once
// MTProto 2.0 messages under one authorisation key: sealing outgoing ones (message ids,
// sequence numbers, padding, message key, AES-256-IGE) and opening incoming ones with
// every check the protocol asks for. Holds no socket; the connection drives it.
#include <cstdint>
#include <string>
#include <string_view>

namespace scriptor::telegram {

struct OpenedMessage {
  std::int64_t msg_id = 0;
  std::int32_t seqno = 0;
  std::int64_t salt = 0;
  std::string body;
};

class MtprotoSession {
 public:
  // `auth_key`: 256 bytes. A fresh session id is drawn at random.
  explicit MtprotoSession(std::string auth_key);

  struct Sealed {
    std::string packet;
    std::int64_t msg_id = 0;
  };
  // `content_related`: requests and answers to the server count in the sequence numbers;
  // acknowledgements and containers do not.
  Sealed seal(std::string_view body, bool content_related);
  // Throws ProtocolError when the packet fails any check.
  OpenedMessage open(std::string packet) const;

  std::int64_t next_msg_id();
  void set_salt(std::int64_t salt) { salt_ = salt; }
  std::int64_t salt() const { return salt_; }
  std::int64_t session_id() const { return session_id_; }
  // From a server message id: the server's clock, for message ids it accepts.
  void align_clock(std::int64_t server_msg_id);
  const std::string& auth_key() const { return auth_key_; }

 private:
  std::string auth_key_;
  std::int64_t auth_key_id_;
  std::int64_t session_id_;
  std::int64_t salt_ = 0;
  std::int64_t last_msg_id_ = 0;
  std::int64_t clock_offset_ = 0;  // seconds the server is ahead
  std::int32_t content_messages_ = 0;
};

// Unencrypted messages of the key exchange: auth_key_id 0, message id, length, body.
std::string plain_packet(std::int64_t msg_id, std::string_view body);
std::string open_plain_packet(std::string_view packet);

}  // namespace scriptor::telegram
