/*
 * Moves the work to the heap so that it outlives the caller, and lets GLib's destroy callback
 * delete it after its single run.
 */
#include "framework/main_thread.hpp"

#include <glib.h>

namespace scriptor::framework {

void run_on_main(std::function<void()> work) {
  auto* job = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace scriptor::framework
