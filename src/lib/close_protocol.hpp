#pragma once
// The exit gate: closes and exits are refused until the front end confirms.
#include "framework/app.hpp"
#include "framework/invocation.hpp"
#include "lib/outcome.hpp"

namespace scriptor {

// Whether `confirm_exit` has run; read by every close and exit path.
bool exit_confirmed();

// Sets the exit-confirmed flag, then asks the application to exit with code 0.
Status confirm_exit(framework::App* app);

// Window hook: a close request is refused, and the page told, until the exit is confirmed.
// When the page has not taken an earlier request within the grace (5 s), the shell asks
// natively whether to quit without saving instead.
void on_window_event_handler(framework::Window& window, framework::WindowEvent& event);

// Event-loop hook: an exit request is refused and asked likewise (a restart request is let
// through), and the page is told in either case.
void on_run_event(framework::App& app, framework::RunEvent& event);

}  // namespace scriptor
