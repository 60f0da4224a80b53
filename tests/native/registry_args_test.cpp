// The argument readers: what each type accepts and the description of what it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "lib/command_args.hpp"

namespace scriptor {
namespace {

using nlohmann::json;

template <class T>
std::string refusal(const json& value) {
  auto read = read_arg<T>(json{{"k", value}}, "cmd", "k");
  return read ? "accepted" : read.error();
}

TEST(RegistryArgs, NumbersAreCheckedForTypeAndRange) {
  const std::string prefix = "invalid args `k` for command `cmd`: ";
  EXPECT_EQ(refusal<std::uint64_t>(-1), prefix + "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(refusal<std::uint64_t>(1.5), prefix + "invalid type: floating point `1.5`, expected u64");
  EXPECT_EQ(refusal<std::uint64_t>(1.0), prefix + "invalid type: floating point `1.0`, expected u64");
  EXPECT_EQ(refusal<std::uint64_t>("5"), prefix + "invalid type: string \"5\", expected u64");
  EXPECT_EQ(refusal<std::int32_t>(2147483648LL), prefix + "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(refusal<std::int32_t>(-2147483649LL), prefix + "invalid value: integer `-2147483649`, expected i32");
  EXPECT_EQ(refusal<std::int32_t>(std::numeric_limits<std::uint64_t>::max()),
            prefix + "invalid value: integer `18446744073709551615`, expected i32");
  EXPECT_EQ(refusal<double>("1"), prefix + "invalid type: string \"1\", expected f64");
  EXPECT_EQ(refusal<double>(nullptr), prefix + "invalid type: null, expected f64");

  EXPECT_EQ(read_arg<std::uint64_t>(json::parse(R"({"k":18446744073709551615})"), "cmd", "k").value(),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(read_arg<std::int32_t>(json{{"k", -2147483648LL}}, "cmd", "k").value(), -2147483648LL);
  EXPECT_EQ(read_arg<double>(json{{"k", 595}}, "cmd", "k").value(), 595.0);
}

TEST(RegistryArgs, OptionalStringIsAbsentWhenMissingOrNull) {
  EXPECT_EQ(read_arg<std::optional<std::string>>(json::object(), "cmd", "body").value(), std::nullopt);
  EXPECT_EQ(read_arg<std::optional<std::string>>(json{{"body", nullptr}}, "cmd", "body").value(), std::nullopt);
  EXPECT_EQ(read_arg<std::optional<std::string>>(json{{"body", ""}}, "cmd", "body").value(), "");
  EXPECT_EQ(read_arg<std::optional<std::string>>(json{{"body", 5}}, "cmd", "body").error(),
            "invalid args `body` for command `cmd`: invalid type: integer `5`, expected a string");
}

TEST(RegistryArgs, PairsAreTwoStrings) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  auto read = read_arg<Pairs>(json{{"h", json::parse(R"([["A","1"],["A","2"]])")}}, "cmd", "h");
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value(), (Pairs{{"A", "1"}, {"A", "2"}}));
  EXPECT_EQ(refusal<Pairs>(json::parse(R"([["A","1","x"]])")),
            "invalid args `k` for command `cmd`: invalid length 3, expected a tuple of size 2");
  EXPECT_EQ(refusal<Pairs>(json::parse(R"([["A",1]])")),
            "invalid args `k` for command `cmd`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(refusal<Pairs>(json::object()), "invalid args `k` for command `cmd`: invalid type: map, expected a sequence");
}

TEST(RegistryArgs, TgPeerIsAnObjectOrAFourElementArray) {
  // Hashes above 2^53 arrive whole as JSON integers.
  const auto object = read_arg<telegram::TgPeer>(
      json::parse(R"({"p":{"kind":"user","name":"Bruno","auth":9223372036854771713,"id":2001,"extra":1}})"), "cmd", "p");
  ASSERT_TRUE(object) << object.error();
  EXPECT_EQ(object.value().id, 2001);
  EXPECT_EQ(object.value().auth, 9223372036854771713);
  EXPECT_EQ(object.value().name, "Bruno");
  EXPECT_EQ(object.value().kind, "user");
  const auto array = read_arg<telegram::TgPeer>(json::parse(R"({"p":[-3001,0,"Seminario","group"]})"), "cmd", "p");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array.value().id, -3001);
  EXPECT_EQ(array.value().kind, "group");

  const std::string prefix = "invalid args `k` for command `cmd`: ";
  const std::vector<std::pair<const char*, std::string>> refused = {
      {R"({"id":1,"auth":0,"name":""})", "missing field `kind`"},
      {R"({"auth":0,"name":"","kind":"self"})", "missing field `id`"},
      {R"([1,0,""])", "invalid length 3, expected struct TgPeer with 4 elements"},
      {R"([1.5,0,"","self"])", "invalid type: floating point `1.5`, expected i64"},
      {R"({"id":1,"auth":"0","name":"","kind":"self"})", "invalid type: string \"0\", expected i64"},
      {R"({"id":1,"auth":0,"name":null,"kind":"self"})", "invalid type: null, expected a string"},
      {R"("self")", "invalid type: string \"self\", expected struct TgPeer"},
  };
  for (const auto& [value, description] : refused) EXPECT_EQ(refusal<telegram::TgPeer>(json::parse(value)), prefix + description);
}

}  // namespace
}  // namespace scriptor
