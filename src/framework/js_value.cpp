#include "framework/js_value.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace scriptor::framework {
namespace {

constexpr int kMaxDepth = 64;

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using ValueRef = std::unique_ptr<JSCValue, Unref>;

// Integral numbers become JSON integers so that integer arguments read as integers.
nlohmann::json number(double x) {
  if (std::isfinite(x) && std::trunc(x) == x) {
    if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) return static_cast<std::int64_t>(x);
    if (x >= 0 && x < 18446744073709551616.0) return static_cast<std::uint64_t>(x);
  }
  return x;
}

std::string string_of(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

bool walk(JSCValue* value, int depth, nlohmann::json& out) {
  if (depth > kMaxDepth) return false;
  if (jsc_value_is_undefined(value) || jsc_value_is_null(value)) {
    out = nullptr;
  } else if (jsc_value_is_boolean(value)) {
    out = static_cast<bool>(jsc_value_to_boolean(value));
  } else if (jsc_value_is_number(value)) {
    out = number(jsc_value_to_double(value));
  } else if (jsc_value_is_string(value)) {
    out = string_of(value);
  } else if (jsc_value_is_array(value)) {
    ValueRef length(jsc_value_object_get_property(value, "length"));
    const int32_t count = jsc_value_to_int32(length.get());
    out = nlohmann::json::array();
    auto& items = out.get_ref<nlohmann::json::array_t&>();
    items.resize(count > 0 ? count : 0);
    for (int32_t i = 0; i < count; ++i) {
      ValueRef item(jsc_value_object_get_property_at_index(value, i));
      if (!walk(item.get(), depth + 1, items[i])) return false;
    }
  } else if (jsc_value_is_object(value)) {
    out = nlohmann::json::object();
    gchar** names = jsc_value_object_enumerate_properties(value);
    bool ok = true;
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
  if (!walk(value, 0, out)) return fail("arguments are nested too deeply");
  return out;
}

JSCValue* js_from_json(JSCContext* context, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return jsc_value_new_boolean(context, value.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return jsc_value_new_number(context, value.get<double>());
    case nlohmann::json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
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
