#pragma once
// Runs work on the main loop: at once when called there, else queued to it.
#include <functional>

namespace scriptor::framework {

void run_on_main(std::function<void()> work);

}  // namespace scriptor::framework
