#pragma once
// The exit gate: closes and exits are refused until the front end confirms.
#include "framework/invocation.hpp"
#include "lib/outcome.hpp"

namespace scriptor {

// Whether `confirm_exit` has run; read by every close and exit path.
bool exit_confirmed();

// Sets the exit-confirmed flag, then asks the application to exit with code 0.
Status confirm_exit(framework::App* app);

}  // namespace scriptor
