#pragma once
// Hooks for an automatic test run against the built application; the front end never
// calls them.
#include <string>

#include "lib/outcome.hpp"

namespace scriptor {

// Writes "[selftest] " + message + a newline to standard error.
Status selftest_log(const std::string& message);

// Does nothing: it only proves that the registry answers.
Status selftest_answer();

}  // namespace scriptor
