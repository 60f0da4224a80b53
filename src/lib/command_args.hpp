#pragma once
// Reading a command's arguments from the page's JSON object, with the error texts the
// page receives: "command C missing required key K" and "invalid args `K` for
// command `C`: D", D saying what was found and what was expected.
//
// A new argument type needs one `read_json(const json&, ArgType<T>)` overload, found
// by argument-dependent lookup next to the type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/outcome.hpp"
#include "telegram/tg_messages.hpp"

namespace scriptor {

template <class T>
struct ArgType {};

// Each failure text is the description D alone. A string is also given as {"staged": id},
// a text the page sent in parts (lib/staged_text.hpp).
Outcome<std::string> read_json(const nlohmann::json& value, ArgType<std::string>);
Outcome<std::int32_t> read_json(const nlohmann::json& value, ArgType<std::int32_t>);
Outcome<std::uint64_t> read_json(const nlohmann::json& value, ArgType<std::uint64_t>);
Outcome<double> read_json(const nlohmann::json& value, ArgType<double>);
Outcome<std::vector<std::string>> read_json(const nlohmann::json& value, ArgType<std::vector<std::string>>);
Outcome<std::vector<std::pair<std::string, std::string>>> read_json(
    const nlohmann::json& value, ArgType<std::vector<std::pair<std::string, std::string>>>);

// A chat named by the page: an object with "id", "auth", "name" and "kind" (other keys
// ignored, each at most once), or an array of the four in that order.
Outcome<telegram::TgPeer> read_tg_peer(const nlohmann::json& value);
inline Outcome<telegram::TgPeer> read_json(const nlohmann::json& value, ArgType<telegram::TgPeer>) {
  return read_tg_peer(value);
}

// "invalid type: integer `5`, expected a string" and the like.
std::string invalid_type(const nlohmann::json& found, std::string_view expected);

std::string missing_key(std::string_view command, std::string_view key);
std::string invalid_arg(std::string_view command, std::string_view key, std::string_view description);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Argument `key` of `command`. For std::optional<T>, a missing key and null are both
// absent.
template <class T>
Outcome<T> read_arg(const nlohmann::json& args, std::string_view command, std::string_view key) {
  const auto found = args.find(key);
  if constexpr (IsOptional<T>::value) {
    if (found == args.end() || found->is_null()) return T{};
    auto value = read_json(*found, ArgType<typename T::value_type>{});
    if (!value) return fail(invalid_arg(command, key, value.error()));
    return T(std::move(value.value()));
  } else {
    if (found == args.end()) return fail(missing_key(command, key));
    auto value = read_json(*found, ArgType<T>{});
    if (!value) return fail(invalid_arg(command, key, value.error()));
    return value;
  }
}

}  // namespace scriptor
