// The exit gate and the set-up hook, on an application that is built but not run.
#include <gtest/gtest.h>

#include "lib/close_protocol.hpp"
#include "lib/startup.hpp"

namespace scriptor {
namespace {

using framework::RunEvent;

std::unique_ptr<framework::App> idle_app(std::vector<framework::WindowConfig> windows = {}) {
  framework::AppConfig config;
  config.identity = {"Scriptor", "0.13.1", "app.scriptor.test"};
  config.windows = std::move(windows);
  return framework::AppBuilder().build(std::move(config));
}

bool exit_prevented(framework::App& app, std::optional<int> code) {
  RunEvent event{RunEvent::Kind::ExitRequested, code};
  on_run_event(app, event);
  return event.exit_prevented;
}

TEST(CloseProtocol, ExitsAreRefusedUntilConfirmedExceptRestarts) {
  auto app = idle_app();
  EXPECT_TRUE(exit_prevented(*app, std::nullopt));
  EXPECT_TRUE(exit_prevented(*app, 0));
  EXPECT_FALSE(exit_prevented(*app, framework::kRestartExitCode));
  EXPECT_FALSE(exit_confirmed());

  EXPECT_FALSE(confirm_exit(nullptr).ok());
  EXPECT_FALSE(exit_confirmed());
  EXPECT_TRUE(confirm_exit(app.get()).ok());
  EXPECT_TRUE(exit_confirmed());
  EXPECT_FALSE(exit_prevented(*app, std::nullopt));
}

TEST(SetupHandler, AnEmptyWindowListIsAMissingWindow) {
  auto app = idle_app();
  Status status = setup_handler(*app);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "finestra mancante");
}

}  // namespace
}  // namespace scriptor
