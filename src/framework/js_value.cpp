/*
 * Turns values of the page's engine into JSON and back by recursing over them. On the way in,
 * json_from_js starts walk at depth 0; walk fills one JSON node per call and hands numbers and
 * texts to number and string_of. A failure at some depth travels up as false, and json_from_js
 * then drops the half-filled result and returns an error. On the way out, js_from_json builds a
 * new engine value for each node and passes its reference to the caller. ValueRef releases such
 * references when it goes out of scope, early returns included.
 */
#include "framework/js_value.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace scriptor::framework {
namespace {

// The root is depth 0, so 65 levels pass and the 66th fails; this is also what ends the recursion
// on a cycle.
constexpr int kMaxDepth = 64;

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using ValueRef = std::unique_ptr<JSCValue, Unref>;

// Integral numbers become JSON integers so that integer arguments read as integers.
nlohmann::json number(double x) {
  // The bounds below are -2^63, 2^63 and 2^64, the upper ones excluded, because casting a double
  // outside the target's range is undefined. So 3.0 becomes 3, while 1.5, 1e300, NaN and infinity
  // stay doubles.
  if (std::isfinite(x) && std::trunc(x) == x) {
    if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) return static_cast<std::int64_t>(x);
    if (x >= 0 && x < 18446744073709551616.0) return static_cast<std::uint64_t>(x);
  }
  return x;
}

std::string utf8_of(JSCValue* value) {
  // Bytes come with their size, so text after an embedded NUL is kept; their data pointer is null
  // when the text is empty.
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

// The length the page counts: UTF-16 code units.
size_t utf16_length(std::string_view text) {
  size_t units = 0, i = 0;
  while (i < text.size()) {
    // Eight bytes without a high bit are eight ASCII characters, one unit each; memcpy reads them
    // whatever their alignment.
    if (i + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      if (!(word & 0x8080808080808080ULL)) {
        units += 8;
        i += 8;
        continue;
      }
    }
    const unsigned char c = static_cast<unsigned char>(text[i++]);
    // A continuation byte counts 0, a lead byte 1, and a four-byte lead one more for its surrogate
    // pair: `a`, a two-byte and a four-byte character give 1 + 1 + 2 = 4.
    units += ((c & 0xC0) != 0x80) + (c >= 0xF0);
  }
  return units;
}

// WebKit's UTF-8 conversion stops at an unpaired surrogate and silently drops the rest
// of the text; such a text is taken with U+FFFD in its place instead.
bool string_of(JSCValue* value, nlohmann::json& out) {
  std::string text = utf8_of(value);
  ValueRef length(jsc_value_object_get_property(value, "length"));
  // A text cut short has fewer units than the length the page reports, so a mismatch reveals the
  // loss.
  if (utf16_length(text) != static_cast<size_t>(jsc_value_to_double(length.get()))) {
    ValueRef whole(jsc_value_object_invoke_method(value, "toWellFormed", G_TYPE_NONE));
    if (!whole || !jsc_value_is_string(whole.get())) return false;
    text = utf8_of(whole.get());
  }
  out = std::move(text);
  return true;
}

// False for values nested too deeply or texts that cannot be taken whole.
bool walk(JSCValue* value, int depth, nlohmann::json& out) {
  if (depth > kMaxDepth) return false;
  if (jsc_value_is_undefined(value) || jsc_value_is_null(value)) {
    out = nullptr;
  } else if (jsc_value_is_boolean(value)) {
    out = static_cast<bool>(jsc_value_to_boolean(value));
  } else if (jsc_value_is_number(value)) {
    out = number(jsc_value_to_double(value));
  } else if (jsc_value_is_string(value)) {
    return string_of(value, out);
  } else if (jsc_value_is_array(value)) {
    // Arrays are objects too, so they have to be tested before the object branch.
    ValueRef length(jsc_value_object_get_property(value, "length"));
    const int32_t count = jsc_value_to_int32(length.get());
    out = nlohmann::json::array();
    auto& items = out.get_ref<nlohmann::json::array_t&>();
    // Sized before the recursion, so that items[i] does not move while a nested call writes
    // through it.
    items.resize(count > 0 ? count : 0);
    for (int32_t i = 0; i < count; ++i) {
      ValueRef item(jsc_value_object_get_property_at_index(value, i));
      if (!walk(item.get(), depth + 1, items[i])) return false;
    }
  } else if (jsc_value_is_object(value)) {
    out = nlohmann::json::object();
    gchar** names = jsc_value_object_enumerate_properties(value);
    bool ok = true;
    // A failure ends the loop rather than returning, so that the name list is still freed below.
    for (gchar** name = names; ok && name && *name; ++name) {
      ValueRef member(jsc_value_object_get_property(value, *name));
      ok = walk(member.get(), depth + 1, out[*name]);
    }
    g_strfreev(names);
    return ok;
  } else {
    out = nullptr;  // functions and symbols have no JSON form
  }
  return true;
}

}  // namespace

Outcome<nlohmann::json> json_from_js(JSCValue* value) {
  nlohmann::json out;
  if (!walk(value, 0, out)) return fail("arguments are nested too deeply or hold a text that cannot be read");
  return out;
}

JSCValue* js_from_json(JSCContext* context, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return jsc_value_new_boolean(context, value.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      // JavaScript numbers are doubles, so integers beyond 2^53 may be rounded: 9007199254740993
      // arrives as 9007199254740992.
      return jsc_value_new_number(context, value.get<double>());
    case nlohmann::json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      // Borrows the storage of text instead of copying it.
      GBytes* bytes = g_bytes_new_static(text.data(), text.size());
      JSCValue* result = jsc_value_new_string_from_bytes(context, bytes);
      g_bytes_unref(bytes);
      return result;
    }
    case nlohmann::json::value_t::array: {
      JSCValue* array = jsc_value_new_array(context, G_TYPE_NONE);
      guint index = 0;
      for (const auto& item : value) {
        ValueRef converted(js_from_json(context, item));
        jsc_value_object_set_property_at_index(array, index++, converted.get());
      }
      return array;
    }
    case nlohmann::json::value_t::object: {
      JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
      for (const auto& [key, item] : value.items()) {
        ValueRef converted(js_from_json(context, item));
        jsc_value_object_set_property(object, key.c_str(), converted.get());
      }
      return object;
    }
    default:
      return jsc_value_new_null(context);
  }
}

}  // namespace scriptor::framework
