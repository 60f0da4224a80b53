#pragma once
// The command registry: the one place where a named call of the page reaches native code.
#include "framework/invocation.hpp"

namespace scriptor {

// The application's `framework::CommandDispatcher`.
bool invoke_dispatcher(framework::Invocation& invocation);

}  // namespace scriptor
