#include "lib/close_protocol.hpp"

#include <glib.h>

#include <atomic>
#include <cstdlib>
#include <optional>

#include "framework/app.hpp"
#include "framework/native_text.hpp"
#include "framework/services/message_box.hpp"

namespace scriptor {
namespace {

constexpr gint64 kCloseGraceMs = 5000;

std::atomic<bool> EXIT_CONFIRMED{false};

// Main loop only: since when the page has left a close request untaken, and whether the
// native question is on screen.
std::optional<gint64> UNTAKEN_SINCE;
bool ASKING = false;

gint64 close_grace_ms(const framework::App& app) {
  const char* value = app.automation() ? std::getenv("SCRIPTOR_TEST_CLOSE_GRACE_MS") : nullptr;
  if (!value || !*value) return kCloseGraceMs;
  char* end = nullptr;
  const long long parsed = std::strtoll(value, &end, 10);
  return *end == '\0' && parsed >= 0 ? parsed : kCloseGraceMs;
}

void tell_page(framework::App& app) {
  if (!UNTAKEN_SINCE) UNTAKEN_SINCE = g_get_monotonic_time();
  app.emit("scriptor://close-requested", nullptr, [] { UNTAKEN_SINCE.reset(); });
}

// The page is hung or gone: only the shell can still let the user leave.
void ask_natively(framework::App& app) {
  ASKING = true;
  using framework::native_text;
  framework::MessageBox box;
  box.title = native_text("Scriptor non risponde");
  box.message = native_text(
      "La finestra non risponde. Vuoi chiudere Scriptor senza salvare? Le modifiche fino a pochi secondi fa sono "
      "nella copia di sicurezza automatica.");
  box.type = GTK_MESSAGE_WARNING;
  box.ok_label = native_text("Chiudi senza salvare");
  box.cancel_label = native_text("Aspetta");
  box.ok_is_default = false;
  GtkWindow* parent = app.windows().empty() ? nullptr : app.windows().front()->gtk();
  framework::show_message_box(parent, box, [&app](bool quit) {
    ASKING = false;
    if (quit) {
      confirm_exit(&app);
      return;
    }
    UNTAKEN_SINCE.reset();  // a fresh wait, and the page asked again in case it is back
    tell_page(app);
  });
}

void close_attempted(framework::App& app) {
  if (ASKING) return;
  if (UNTAKEN_SINCE && g_get_monotonic_time() - *UNTAKEN_SINCE >= close_grace_ms(app) * 1000) {
    ask_natively(app);
    return;
  }
  tell_page(app);
}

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
  close_attempted(window.app());
}

void on_run_event(framework::App& app, framework::RunEvent& event) {
  if (event.kind != framework::RunEvent::Kind::ExitRequested || exit_confirmed()) return;
  if (event.code == framework::kRestartExitCode) {
    app.emit("scriptor://close-requested", nullptr);
    return;
  }
  event.prevent_exit();
  close_attempted(app);
}

}  // namespace scriptor
