#include "framework/spell_languages.hpp"

#include <gtest/gtest.h>

using scriptor::framework::spell_checking_languages;
using Names = std::vector<std::string>;

struct LocaleCase {
  const char* name;
  Names locale_names;
  Names languages;
};

class SpellLanguages : public testing::TestWithParam<LocaleCase> {};

TEST_P(SpellLanguages, ReducesLocaleNamesToDictionaryNames) {
  EXPECT_EQ(spell_checking_languages(GetParam().locale_names), GetParam().languages);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, SpellLanguages,
    testing::Values(
        LocaleCase{"GlibExpansion", {"it_IT.UTF-8", "it_IT", "it.UTF-8", "it", "C"}, {"it_IT"}},
        LocaleCase{"LanguageList", {"de_CH.UTF-8", "de_CH", "de", "en_GB", "en", "C"}, {"de_CH", "en_GB"}},
        LocaleCase{"Modifier", {"ca_ES.UTF-8@valencia", "ca_ES@valencia", "ca_ES", "ca", "C"}, {"ca_ES"}},
        LocaleCase{"BareLanguageOnly", {"eo.UTF-8", "eo", "C"}, {"eo"}},
        LocaleCase{"PlainCLocale", {"C.UTF-8", "C", "POSIX"}, {}},
        LocaleCase{"Malformed", {"", "_", "x_IT", "it_it", "IT_IT", "it_ITA"}, {}}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });
