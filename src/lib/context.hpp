#pragma once
// The built-in configuration: identity, the window "main", the embedded front end,
// the asset scope and the page's permission list, all compiled into the program.
#include "framework/config.hpp"
#include "lib/outcome.hpp"

namespace scriptor {

Outcome<framework::AppConfig> build_context();

}  // namespace scriptor
