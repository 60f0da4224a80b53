// What the window lets its page reach: navigation targets, the content security policy
// assembled from the built-in file, and the language of the shell's own texts.
#include <gtest/gtest.h>

#include "framework/content_policy.hpp"
#include "framework/native_text.hpp"
#include "framework/navigation.hpp"
#include "lib/context.hpp"

namespace scriptor::framework {
namespace {

const AppConfig& builtin() {
  static const AppConfig config = [] {
    auto built = build_context();
    if (!built) throw std::runtime_error(built.error());
    return built.value();
  }();
  return config;
}

TEST(Navigation, OnlyThePageOriginStaysAndFillsTheWindowAndWebAddressesGoToTheDesktop) {
  const std::vector<std::string> frames{"https://www.youtube-nocookie.com"};
  const struct {
    const char* uri;
    NavigationTarget target;
    bool main_frame = false;  // may replace the window's page
  } cases[] = {
      {"scriptor://localhost/index.html", NavigationTarget::Page, true},
      {"blob:scriptor://localhost/6f1c", NavigationTarget::Page},
      {"scriptor://localhost.example.org/", NavigationTarget::Refused},
      {"scriptor://other/index.html", NavigationTarget::Refused},
      {"scriptor-asset://localhost/%2Fetc%2Fpasswd", NavigationTarget::Refused},
      {"https://www.youtube-nocookie.com/embed/abc", NavigationTarget::AllowedFrame},
      {"https://www.youtube-nocookie.com", NavigationTarget::AllowedFrame},
      {"https://www.youtube-nocookie.com.example.org/embed", NavigationTarget::Desktop},
      {"https://www.youtube-nocookie.com@example.org/", NavigationTarget::Desktop},
      {"http://www.youtube-nocookie.com/embed/abc", NavigationTarget::Desktop},
      {"http://127.0.0.1:8080/", NavigationTarget::Desktop},
      {"HTTPS://example.org/", NavigationTarget::Desktop},
      {"mailto:relatore@example.org", NavigationTarget::Desktop},
      {"tel:+39061234", NavigationTarget::Desktop},
      {"file:///etc/passwd", NavigationTarget::Refused},
      {"javascript:alert(1)", NavigationTarget::Refused},
      {"data:text/html,<p>x</p>", NavigationTarget::Refused},
      {"blob:http://example.org/6f1c", NavigationTarget::Refused},
      {"about:blank", NavigationTarget::Refused},
      {"whatsapp://send?text=x", NavigationTarget::Refused},
      {"", NavigationTarget::Refused},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_navigation(c.uri, frames), c.target) << c.uri;
    EXPECT_EQ(may_fill_main_frame(c.uri), c.main_frame) << c.uri;
  }
}

TEST(ContentPolicy, TheBuiltInFileGivesOneHeaderWithNothingInlineForScripts) {
  const ContentPolicy& policy = builtin().content_policy;
  for (const char* directive :
       {"default-src 'self';", "script-src 'self' 'wasm-unsafe-eval';", "worker-src 'self';", "object-src 'none';",
        "frame-src https://www.youtube-nocookie.com;", "img-src 'self' data: blob:;", "media-src 'self' data: blob:;"})
    EXPECT_NE(policy.header.find(directive), std::string::npos) << directive << " in " << policy.header;
  // The build's WebAssembly may be compiled; script text may never be evaluated.
  EXPECT_EQ(policy.header.find("'unsafe-eval'"), std::string::npos);
  EXPECT_EQ(policy.header.find("'unsafe-inline'"), policy.header.find("style-src") + std::string("style-src 'self' ").size());
  EXPECT_EQ(policy.frame_origins, std::vector<std::string>{"https://www.youtube-nocookie.com"});
}

TEST(ContentPolicy, DirectivesAreJoinedInFileOrder) {
  auto policy = content_policy_from(R"({"script-src": {"'self'": "own build"},
                                        "frame-src": {"'self'": "own", "https://a.example": "player"}})");
  ASSERT_TRUE(policy) << policy.error();
  EXPECT_EQ(policy.value().header, "script-src 'self'; frame-src 'self' https://a.example");
  EXPECT_EQ(policy.value().frame_origins, std::vector<std::string>{"https://a.example"});
}

TEST(ContentPolicy, AMalformedFileIsRefusedWithItsReason) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"not json", "object of directives"},
      {"{}", "object of directives"},
      {R"({"Script-Src": {"'self'": "x"}})", "not a directive name"},
      {R"({"script-src": []})", "reason it is allowed"},
      {R"({"script-src": {}})", "reason it is allowed"},
      {R"({"script-src": {"'self'": ""}})", "needs its reason"},
      {R"({"script-src": {"'self'": 1}})", "needs its reason"},
      {R"({"script-src": {"'self'; object-src *": "smuggled"}})", "not a source"},
      {R"({"script-src": {"a b": "two"}})", "not a source"},
  };
  for (const auto& c : cases) {
    auto policy = content_policy_from(c.text);
    ASSERT_FALSE(policy) << c.text;
    EXPECT_NE(policy.error().find(c.error), std::string::npos) << c.text << ": " << policy.error();
  }
}

TEST(NativeText, TheFirstDesktopPreferenceChoosesAndItalianIsTheFallback) {
  const struct {
    std::vector<const char*> preferences;
    std::string_view language;
  } cases[] = {
      {{"de_DE.UTF-8", "de_DE", "de", "C"}, "de"},
      {{"C"}, "it"},
      {{}, "it"},
      {{"fr_FR", "fr", "en", "C"}, "it"},
      {{"C", "ja_JP", "C"}, "ja"},
      {{"ar", "C"}, "ar"},
  };
  for (auto c : cases) {
    c.preferences.push_back(nullptr);
    EXPECT_EQ(native_language(c.preferences.data()), c.language) << c.preferences.front();
  }
  EXPECT_EQ(native_text("Aspetta", "en"), "Wait");
  EXPECT_EQ(native_text("Aspetta", "it"), "Aspetta");
  EXPECT_EQ(native_text("Testo senza traduzione", "de"), "Testo senza traduzione");
  for (std::string_view language : native_languages())
    EXPECT_FALSE(native_text("Chiudi senza salvare", language).empty()) << language;
}

}  // namespace
}  // namespace scriptor::framework
