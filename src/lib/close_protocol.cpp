#include "lib/close_protocol.hpp"

#include <atomic>

#include "framework/app.hpp"

namespace scriptor {
namespace {

std::atomic<bool> EXIT_CONFIRMED{false};

}  // namespace

bool exit_confirmed() { return EXIT_CONFIRMED.load(); }

Status confirm_exit(framework::App* app) {
  if (!app) return fail("the application handle is not available");
  EXIT_CONFIRMED.exchange(true);
  app->request_exit(0);
  return success();
}

void on_window_event_handler(framework::Window& window, framework::WindowEvent& event) {
  if (event.kind != framework::WindowEvent::Kind::CloseRequested || exit_confirmed()) return;
  event.prevent_close();
  window.app().emit("scriptor://close-requested", nullptr);
}

void on_run_event(framework::App& app, framework::RunEvent& event) {
  if (event.kind != framework::RunEvent::Kind::ExitRequested || exit_confirmed()) return;
  if (event.code != framework::kRestartExitCode) event.prevent_exit();
  app.emit("scriptor://close-requested", nullptr);
}

}  // namespace scriptor
