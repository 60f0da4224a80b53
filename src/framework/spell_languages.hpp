#pragma once
// The languages the web view's spell checker is given: the desktop's locale names reduced to the
// lang_COUNTRY form the system's dictionaries are named by.
#include <string>
#include <vector>

namespace scriptor::framework {

/** From locale names such as "it_IT.UTF-8" or "de_CH@euro", each language once, in order; "C" and
    "POSIX" left out, and a bare language only when no lang_COUNTRY form of it is listed. */
std::vector<std::string> spell_checking_languages(const std::vector<std::string>& locale_names);

/** The same for the locale of this process. */
std::vector<std::string> desktop_spell_checking_languages();

}  // namespace scriptor::framework
