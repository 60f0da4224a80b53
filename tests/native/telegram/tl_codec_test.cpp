#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "telegram/tl_schema.hpp"

namespace scriptor::telegram::tl {
namespace {

User rich_user() {
  user u;
  u.self = true;
  u.bot = false;
  u.id = 0x1122334455667788;
  u.access_hash = -42;
  u.first_name = "Ada";
  u.username = std::string(300, 'u');  // long form of the length prefix
  u.status = UserStatus{userStatusOffline{1700000000}};
  u.usernames = std::vector<Username>{Username{username{true, false, "ada"}}};
  return User{u};
}

TEST(TlCodec, FlaggedConstructorSurvivesTheRoundTrip) {
  const auto bytes = encode(rich_user());
  const auto back = decode<User>(bytes);
  const auto* u = std::get_if<user>(&back.value);
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->self);
  EXPECT_FALSE(u->bot);
  EXPECT_EQ(u->id, 0x1122334455667788);
  EXPECT_EQ(u->access_hash, -42);
  EXPECT_EQ(u->first_name, "Ada");
  EXPECT_FALSE(u->last_name.has_value());
  EXPECT_EQ(u->username, std::string(300, 'u'));
  ASSERT_TRUE(u->status.has_value());
  EXPECT_EQ(std::get<userStatusOffline>(u->status->value).was_online, 1700000000);
  ASSERT_TRUE(u->usernames.has_value());
  const auto& name = std::get<username>(u->usernames->at(0).value);
  EXPECT_TRUE(name.editable);
  EXPECT_FALSE(name.active);
  EXPECT_EQ(name.username, "ada");
}

TEST(TlCodec, FlagWordsCarryExactlyThePresentFields) {
  Writer out;
  write(out, user{.self = true, .id = 7, .first_name = "A"});
  Reader in(out.data());
  EXPECT_EQ(in.u32(), user::kId);
  EXPECT_EQ(in.u32(), (1u << 10) | (1u << 1));  // self, first_name
  EXPECT_EQ(in.u32(), 0u);                      // flags2
}

TEST(TlCodec, EveryCutOfAValidAnswerIsADecodeError) {
  const auto bytes = encode(rich_user());
  for (size_t length = 0; length < bytes.size(); ++length)
    EXPECT_THROW(decode<User>(bytes.substr(0, length)), DecodeError) << "cut at " << length;
}

TEST(TlCodec, MalformedInputIsRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  auto word = [](std::uint32_t value) {
    Writer out;
    out.u32(value);
    return out.take();
  };
  const std::vector<Case> cases = {
      {"unknown constructor", word(0xdeadbeef) + std::string(8, '\0')},
      {"vector count past the buffer", word(resPQ::kId) + std::string(32, '\0') + std::string(4, '\0') +
                                           word(kVectorId) + word(0x7fffffff)},
      {"negative vector count", word(resPQ::kId) + std::string(32, '\0') + std::string(4, '\0') +
                                    word(kVectorId) + word(0xffffffff)},
      {"string longer than the buffer", word(resPQ::kId) + std::string(32, '\0') + "\xfe\xff\xff\x00"},
      {"reserved length mark", word(resPQ::kId) + std::string(32, '\0') + "\xff\x00\x00\x00"},
      {"wrong vector constructor", word(resPQ::kId) + std::string(32, '\0') + std::string(4, '\0') +
                                       word(0x12345678) + word(0)},
      {"trailing bytes", encode(ResPQ{resPQ{}}) + "xxxx"},
  };
  for (const auto& c : cases) EXPECT_THROW(decode<ResPQ>(c.bytes), DecodeError) << c.what;
}

TEST(TlCodec, StringsUseTheShortOrLongPrefixAndPadToFourBytes) {
  struct Case {
    size_t length;
    size_t encoded;
  };
  for (const Case c : {Case{0, 4}, Case{3, 4}, Case{4, 8}, Case{253, 256}, Case{254, 260}, Case{1000, 1004}}) {
    Writer out;
    out.bytes(std::string(c.length, 'x'));
    EXPECT_EQ(out.data().size(), c.encoded) << c.length;
    Reader in(out.data());
    EXPECT_EQ(in.bytes(), std::string(c.length, 'x'));
    EXPECT_EQ(in.remaining(), 0u);
  }
}

TEST(TlCodec, WrappingMethodsEmbedTheQueryAsItStands) {
  invokeWithLayer call{.layer = kLayer, .query = Raw{encode(auth_logOut{})}};
  Reader in(encode(call));
  EXPECT_EQ(in.u32(), invokeWithLayer::kId);
  EXPECT_EQ(in.i32(), kLayer);
  EXPECT_EQ(in.u32(), auth_logOut::kId);
  EXPECT_EQ(in.remaining(), 0u);
}

}  // namespace
}  // namespace scriptor::telegram::tl
