#include "telegram/connection.hpp"

#include <zlib.h>

#include "telegram/auth_key_exchange.hpp"
#include "telegram/protocol_error.hpp"
#include "telegram/tl_schema.hpp"

namespace scriptor::telegram {
namespace {

constexpr std::uint32_t kRpcResult = 0xf35c6d01;
constexpr std::uint32_t kMsgContainer = 0x73f1f8dc;
constexpr std::uint32_t kGzipPacked = 0x3072cfa1;
constexpr std::uint32_t kMsgDetailedInfo = 0x276d3ec6;
constexpr std::uint32_t kMsgNewDetailedInfo = 0x809db6df;
constexpr std::uint32_t kFutureSalts = 0xae500895;
// Wrong message ids: the client's clock is off, so the request goes again on the server's.
constexpr std::int32_t kMsgIdTooLow = 16;
constexpr std::int32_t kMsgIdTooHigh = 17;
constexpr int kMaxResends = 5;

std::uint32_t peek_id(std::string_view body) {
  if (body.size() < 4) throw ProtocolError("message without a constructor");
  tl::Reader in(body);
  return in.u32();
}

std::string inflate_if_packed(std::string_view body, std::size_t limit) {
  if (peek_id(body) != kGzipPacked) return std::string(body);
  tl::Reader in(body);
  in.u32();
  return gunzip(in.bytes(), limit);
}

}  // namespace

std::string gunzip(std::string_view packed, std::size_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw ProtocolError("cannot inflate");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  int status = Z_OK;
  while (status == Z_OK) {
    char chunk[65536];
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - stream.avail_out);
    if (out.size() > limit) status = Z_MEM_ERROR;
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw ProtocolError("compressed answer does not inflate");
  return out;
}

Connection::Connection(asio::any_io_executor executor, DcEndpoint dc, std::vector<crypto::RsaKey> keys, Limits limits,
                       ClientInfo info)
    : dc_(std::move(dc)), keys_(std::move(keys)), limits_(limits), info_(std::move(info)), transport_(executor, limits_.max_packet) {}

asio::awaitable<void> Connection::open(std::optional<std::string> auth_key) {
  co_await transport_.connect(dc_.address, limits_.connect);
  if (auth_key) {
    session_ = std::make_unique<MtprotoSession>(std::move(*auth_key));
    co_return;
  }
  auto created = co_await exchange_auth_key(transport_, keys_, dc_.id, limits_.request);
  session_ = std::make_unique<MtprotoSession>(std::move(created.auth_key));
  session_->set_salt(created.salt);
}

void Connection::close() { transport_.close(); }

std::string Connection::wrap_first(std::string query) {
  if (initialised_) return query;
  initialised_ = true;
  tl::initConnection init;
  init.api_id = info_.api_id;
  init.device_model = info_.device_model;
  init.system_version = info_.system_version;
  init.app_version = info_.app_version;
  init.system_lang_code = info_.system_lang_code;
  init.lang_pack = "";
  init.lang_code = info_.lang_code;
  init.query = tl::Raw{std::move(query)};
  return tl::encode(tl::invokeWithLayer{tl::kLayer, tl::Raw{tl::encode(init)}});
}

asio::awaitable<std::string> Connection::invoke(std::string query) {
  std::vector<std::string> queries;
  queries.push_back(std::move(query));
  auto answers = co_await invoke_all(std::move(queries));
  co_return std::move(answers.front());
}

asio::awaitable<void> Connection::send(Pending& pending) {
  if (pending.sent++ > kMaxResends) throw ProtocolError("Telegram kept refusing the request's salt or time");
  const auto sealed = session_->seal(pending.body, true);
  pending.msg_id = sealed.msg_id;
  // Resends keep the request's first deadline.
  if (pending.sent == 1) pending.deadline = std::chrono::steady_clock::now() + limits_.request;
  pending.state = State::waiting;
  co_await transport_.send(sealed.packet);
}

asio::awaitable<std::vector<std::string>> Connection::invoke_all(std::vector<std::string> queries) {
  if (!session_) throw ProtocolError("connection not open");
  std::vector<Pending> pending(queries.size());
  for (std::size_t i = 0; i < queries.size(); ++i) {
    pending[i].body = i == 0 ? wrap_first(std::move(queries[i])) : std::move(queries[i]);
    co_await send(pending[i]);
  }
  for (;;) {
    auto waiting = pending.end();
    for (auto it = pending.begin(); it != pending.end(); ++it)
      if (it->state == State::waiting && (waiting == pending.end() || it->deadline < waiting->deadline)) waiting = it;
    if (waiting == pending.end()) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(waiting->deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw ProtocolError("request to Telegram timed out");
    const std::string packet = co_await transport_.receive(left);
    const auto message = session_->open(packet);
    std::vector<std::int64_t> acks;
    handle(message.body, pending, acks, message.msg_id, message.seqno);
    co_await send_acks(acks);
    for (auto& request : pending)
      if (request.state == State::resend) co_await send(request);
  }
  std::vector<std::string> answers;
  answers.reserve(pending.size());
  for (auto& request : pending) answers.push_back(std::move(request.answer));
  co_return answers;
}

asio::awaitable<void> Connection::send_acks(std::vector<std::int64_t>& acks) {
  if (acks.empty()) co_return;
  const auto sealed = session_->seal(tl::encode(tl::MsgsAck{tl::msgs_ack{acks}}), false);
  co_await transport_.send(sealed.packet);
}

void Connection::handle(std::string_view body, std::vector<Pending>& pending, std::vector<std::int64_t>& acks,
                        std::int64_t msg_id, std::int32_t seqno) {
  if (seqno % 2 == 1) acks.push_back(msg_id);
  // The request a service message names, while it still waits for its answer; none for
  // an abandoned request's.
  auto waiting = [&pending](std::int64_t id) -> Pending* {
    for (auto& request : pending)
      if (request.msg_id == id && request.state == State::waiting) return &request;
    return nullptr;
  };
  try {
    tl::Reader in(body);
    switch (in.u32()) {
      case kMsgContainer: {
        const std::size_t count = in.count(16);
        for (std::size_t i = 0; i < count; ++i) {
          const std::int64_t inner_id = in.i64();
          const std::int32_t inner_seqno = in.i32();
          const std::int32_t length = in.i32();
          if (length < 0) throw ProtocolError("container item of a negative length");
          handle(in.take(static_cast<std::size_t>(length)), pending, acks, inner_id, inner_seqno);
        }
        return;
      }
      case kRpcResult: {
        Pending* request = waiting(in.i64());
        if (!request) return;
        std::string result = inflate_if_packed(in.rest(), limits_.max_packet * 4);
        if (peek_id(result) == tl::rpc_error::kId) {
          const auto error = tl::decode<tl::rpc_error>(result);
          throw RpcError(error.error_code, error.error_message);
        }
        request->answer = std::move(result);
        request->state = State::answered;
        return;
      }
      case tl::bad_server_salt::kId: {
        const auto bad = tl::decode<tl::BadMsgNotification>(body);
        const auto& salt = std::get<tl::bad_server_salt>(bad.value);
        session_->set_salt(salt.new_server_salt);
        if (Pending* request = waiting(salt.bad_msg_id)) request->state = State::resend;
        return;
      }
      case tl::bad_msg_notification::kId: {
        const auto bad = std::get<tl::bad_msg_notification>(tl::decode<tl::BadMsgNotification>(body).value);
        Pending* request = waiting(bad.bad_msg_id);
        if (!request) return;
        if (bad.error_code != kMsgIdTooLow && bad.error_code != kMsgIdTooHigh)
          throw ProtocolError("Telegram refused the message (" + std::to_string(bad.error_code) + ")");
        session_->align_clock(msg_id);
        request->state = State::resend;
        return;
      }
      case tl::new_session_created::kId:
        session_->set_salt(std::get<tl::new_session_created>(tl::decode<tl::NewSession>(body).value).server_salt);
        return;
      case tl::pong::kId: {
        const auto pong = std::get<tl::pong>(tl::decode<tl::Pong>(body).value);
        if (Pending* request = waiting(pong.msg_id)) {
          request->answer = std::string(body);
          request->state = State::answered;
        }
        return;
      }
      case tl::msgs_ack::kId:
      case kMsgDetailedInfo:
      case kMsgNewDetailedInfo:
      case kFutureSalts:
        return;
      default:
        if (on_update) on_update(std::string(body));
        return;
    }
  } catch (const tl::DecodeError& error) {
    throw ProtocolError(std::string("unreadable answer: ") + error.what());
  }
}

}  // namespace scriptor::telegram
