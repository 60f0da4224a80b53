#include "framework/spell_languages.hpp"

#include <algorithm>
#include <cctype>

#include <glib.h>

namespace scriptor::framework {
namespace {

// "it_IT.UTF-8@euro" -> "it_IT"; anything that is not letters around one "_" -> empty.
std::string plain_locale(const std::string& name) {
  std::string plain = name.substr(0, name.find_first_of(".@"));
  const auto underscore = plain.find('_');
  const std::string lang = plain.substr(0, underscore);
  const bool lang_ok = lang.size() >= 2 && lang.size() <= 3 &&
                       std::all_of(lang.begin(), lang.end(), [](unsigned char c) { return std::islower(c); });
  if (!lang_ok) return {};
  if (underscore == std::string::npos) return lang;
  const std::string country = plain.substr(underscore + 1);
  const bool country_ok = country.size() == 2 &&
                          std::all_of(country.begin(), country.end(), [](unsigned char c) { return std::isupper(c); });
  return country_ok ? plain : std::string{};
}

std::string language_of(const std::string& plain) { return plain.substr(0, plain.find('_')); }

}  // namespace

std::vector<std::string> spell_checking_languages(const std::vector<std::string>& locale_names) {
  std::vector<std::string> plain;
  for (const auto& name : locale_names) {
    std::string locale = plain_locale(name);
    if (!locale.empty() && std::find(plain.begin(), plain.end(), locale) == plain.end()) plain.push_back(locale);
  }
  std::vector<std::string> languages;
  for (const auto& locale : plain) {
    const bool bare = locale.find('_') == std::string::npos;
    const bool has_country_form = std::any_of(plain.begin(), plain.end(), [&](const std::string& other) {
      return other.find('_') != std::string::npos && language_of(other) == locale;
    });
    if (!bare || !has_country_form) languages.push_back(locale);
  }
  return languages;
}

std::vector<std::string> desktop_spell_checking_languages() {
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
  return spell_checking_languages(names);
}

}  // namespace scriptor::framework
