#pragma once
// Texts the shell shows itself (outside the page), in the desktop's language. The Italian
// text is the key, as in the page's own tables; other languages fall back to it.
#include <string>
#include <string_view>
#include <vector>

namespace scriptor::framework {

// The interface languages, Italian first.
const std::vector<std::string_view>& native_languages();

// The language of the first of the desktop's preferences (g_get_language_names order),
// when it is one of ours; Italian otherwise, as the page chooses.
std::string_view native_language(const char* const* preferences);

// `italian` in `language`; the key itself when there is no translation.
std::string native_text(std::string_view italian, std::string_view language);

// `italian` in the desktop's language.
std::string native_text(std::string_view italian);

}  // namespace scriptor::framework
