#pragma once
// Converts between the page's values (as WebKit hands them over) and JSON, walking the
// values directly rather than printing and re-parsing text.
#include <jsc/jsc.h>

#include <nlohmann/json.hpp>

#include "lib/outcome.hpp"

namespace scriptor::framework {

// Fails for values nested deeper than a sane limit (a cyclic structure, for example).
// An unpaired surrogate in a text becomes U+FFFD, as in every other UTF-8 conversion.
Outcome<nlohmann::json> json_from_js(JSCValue* value);

// A new reference owned by the caller.
JSCValue* js_from_json(JSCContext* context, const nlohmann::json& value);

}  // namespace scriptor::framework
