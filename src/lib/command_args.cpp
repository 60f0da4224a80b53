#include "lib/command_args.hpp"

#include <array>
#include <utility>

#include "lib/staged_text.hpp"

namespace scriptor {
namespace {

using json = nlohmann::json;

std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case json::value_t::string:
      return "string " + value.dump();
    case json::value_t::array:
      return "sequence";
    default:
      return "map";
  }
}

std::string invalid_value(const json& found, std::string_view expected) {
  return "invalid value: " + describe(found) + ", expected " + std::string(expected);
}

// A JSON integer that fits in Int; floats, other types and integers out of range fail.
template <class Int>
Outcome<Int> read_integer(const json& value, std::string_view expected) {
  auto fitting = [&](auto number) -> Outcome<Int> {
    if (!std::in_range<Int>(number)) return fail(invalid_value(value, expected));
    return static_cast<Int>(number);
  };
  if (value.is_number_unsigned()) return fitting(value.get<std::uint64_t>());
  if (value.is_number_integer()) return fitting(value.get<std::int64_t>());
  return fail(invalid_type(value, expected));
}

// Each element read by `read_element`; the first failing element's description.
template <class Element, class ReadElement>
Outcome<std::vector<Element>> read_sequence(const json& value, ReadElement read_element) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  std::vector<Element> elements;
  elements.reserve(value.size());
  for (const json& item : value) {
    auto element = read_element(item);
    if (!element) return element.failure();
    elements.push_back(std::move(element.value()));
  }
  return elements;
}

Outcome<std::pair<std::string, std::string>> read_pair(const json& value) {
  if (!value.is_array()) return fail(invalid_type(value, "a tuple of size 2"));
  if (value.size() != 2) return fail("invalid length " + std::to_string(value.size()) + ", expected a tuple of size 2");
  auto first = read_json(value[0], ArgType<std::string>{});
  if (!first) return first.failure();
  auto second = read_json(value[1], ArgType<std::string>{});
  if (!second) return second.failure();
  return std::pair{std::move(first.value()), std::move(second.value())};
}

}  // namespace

std::string invalid_type(const json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

std::string missing_key(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string invalid_arg(std::string_view command, std::string_view key, std::string_view description) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(description);
}

Outcome<telegram::TgPeer> read_tg_peer(const json& value) {
  static constexpr std::array<const char*, 4> kKeys{"id", "auth", "name", "kind"};
  std::array<const json*, 4> fields{};
  if (value.is_array()) {
    if (value.size() != 4) return fail("invalid length " + std::to_string(value.size()) + ", expected struct TgPeer with 4 elements");
    for (std::size_t i = 0; i < 4; ++i) fields[i] = &value[i];
  } else if (value.is_object()) {
    // A parsed object holds each key once: nlohmann keeps only the last of repeated ones.
    for (std::size_t i = 0; i < 4; ++i) {
      const auto found = value.find(kKeys[i]);
      if (found == value.end()) return fail(std::string("missing field `") + kKeys[i] + "`");
      fields[i] = &*found;
    }
  } else {
    return fail(invalid_type(value, "struct TgPeer"));
  }
  auto id = read_integer<std::int64_t>(*fields[0], "i64");
  if (!id) return id.failure();
  auto auth = read_integer<std::int64_t>(*fields[1], "i64");
  if (!auth) return auth.failure();
  auto name = read_json(*fields[2], ArgType<std::string>{});
  if (!name) return name.failure();
  auto kind = read_json(*fields[3], ArgType<std::string>{});
  if (!kind) return kind.failure();
  return telegram::TgPeer{id.value(), auth.value(), std::move(name.value()), std::move(kind.value())};
}

Outcome<std::string> read_json(const json& value, ArgType<std::string>) {
  if (value.is_string()) return value.get<std::string>();
  const auto id = value.is_object() && value.size() == 1 ? value.find("staged") : value.end();
  if (id == value.end() || !id->is_string()) return fail(invalid_type(value, "a string"));
  auto text = staged_text(id->get_ref<const std::string&>());
  if (!text) return fail("staged text " + id->dump() + " is not there");
  return std::move(*text);
}

Outcome<std::int32_t> read_json(const json& value, ArgType<std::int32_t>) {
  return read_integer<std::int32_t>(value, "i32");
}

Outcome<std::uint64_t> read_json(const json& value, ArgType<std::uint64_t>) {
  return read_integer<std::uint64_t>(value, "u64");
}

Outcome<double> read_json(const json& value, ArgType<double>) {
  if (!value.is_number()) return fail(invalid_type(value, "f64"));
  return value.get<double>();
}

Outcome<std::vector<std::string>> read_json(const json& value, ArgType<std::vector<std::string>>) {
  return read_sequence<std::string>(value, [](const json& item) { return read_json(item, ArgType<std::string>{}); });
}

Outcome<std::vector<std::pair<std::string, std::string>>> read_json(
    const json& value, ArgType<std::vector<std::pair<std::string, std::string>>>) {
  return read_sequence<std::pair<std::string, std::string>>(value, read_pair);
}

}  // namespace scriptor
