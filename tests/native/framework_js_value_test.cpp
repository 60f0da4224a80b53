// Page values walked into JSON and back, without printing and re-parsing.
#include <gtest/gtest.h>

#include "framework/js_value.hpp"

namespace scriptor::framework {
namespace {

class JsValue : public ::testing::Test {
 protected:
  ~JsValue() override { g_object_unref(context); }
  JSCValue* eval(const char* code) { return jsc_context_evaluate(context, code, -1); }
  JSCContext* context = jsc_context_new();
};

TEST_F(JsValue, PageValuesBecomeJson) {
  JSCValue* value = eval("({s: 'caffè\\u0000x', i: 7, neg: -3, f: 1.5, big: 2 ** 60, t: true, n: null,"
                         " u: undefined, list: [1, 'two', [3]], nested: {deep: {er: 'y'}},"
                         " cut: 'ab\\ud800cd', low: 'x\\udc00', long: 'a\\ud83d' + 'b'.repeat(2000), pair: '\\ud83d\\ude00'})");
  auto json = json_from_js(value);
  g_object_unref(value);
  ASSERT_TRUE(json.ok()) << json.error();
  const auto& j = json.value();
  EXPECT_EQ(j["s"].get<std::string>(), std::string("caff\xc3\xa8\0x", 8));
  EXPECT_TRUE(j["i"].is_number_integer());
  EXPECT_EQ(j["i"].get<int>(), 7);
  EXPECT_EQ(j["neg"].get<int>(), -3);
  EXPECT_TRUE(j["f"].is_number_float());
  EXPECT_EQ(j["big"].get<std::int64_t>(), std::int64_t(1) << 60);
  EXPECT_EQ(j["t"], true);
  EXPECT_TRUE(j["n"].is_null());
  EXPECT_TRUE(j["u"].is_null());
  EXPECT_EQ(j["list"], nlohmann::json::parse(R"([1, "two", [3]])"));
  EXPECT_EQ(j["nested"]["deep"]["er"], "y");
  // An unpaired surrogate (a pair cut in two) is replaced; the rest of the text stays.
  EXPECT_EQ(j["cut"], "ab\uFFFDcd");
  EXPECT_EQ(j["low"], "x\uFFFD");
  EXPECT_EQ(j["long"], "a\uFFFD" + std::string(2000, 'b'));
  EXPECT_EQ(j["pair"], "\U0001F600");
}

TEST_F(JsValue, CyclicValuesAreRefused) {
  JSCValue* value = eval("const a = {}; a.self = a; a");
  EXPECT_FALSE(json_from_js(value).ok());
  g_object_unref(value);
}

TEST_F(JsValue, JsonBecomesPageValues) {
  const auto original = nlohmann::json::parse(R"({"paths": ["a", "b"], "n": 3, "x": 0.25, "ok": false, "none": null,
                                                 "obj": {"k": "v"}, "text": "riga\nriga"})");
  JSCValue* value = js_from_json(context, original);
  jsc_context_set_value(context, "v", value);
  g_object_unref(value);
  JSCValue* check = eval("v.paths.length === 2 && Array.isArray(v.paths) && v.n === 3 && v.x === 0.25 &&"
                         " v.ok === false && v.none === null && v.obj.k === 'v' && v.text === 'riga\\nriga'");
  EXPECT_TRUE(jsc_value_to_boolean(check));
  g_object_unref(check);
  JSCValue* nul = js_from_json(context, std::string("a\0b", 3));
  jsc_context_set_value(context, "w", nul);
  g_object_unref(nul);
  JSCValue* length = eval("w.length");
  EXPECT_EQ(jsc_value_to_int32(length), 3);
  g_object_unref(length);
}

}  // namespace
}  // namespace scriptor::framework
