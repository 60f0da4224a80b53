/*
 * Answers three commands from the application's configured identity; one lambda builds each
 * handler from a member pointer, and the field is read at call time.
 */
#include "framework/app.hpp"
#include "framework/services/core.hpp"

namespace scriptor::framework {

Plugin app_info_plugin() {
  auto identity_field = [](std::string Identity::*field) -> ServiceHandler {
    return [field](ServiceCall& call) { call.answer(nlohmann::json(call.app.config().identity.*field)); };
  };
  return {"app",
          {{"name", identity_field(&Identity::product_name)},
           {"version", identity_field(&Identity::version)},
           {"identifier", identity_field(&Identity::identifier)}},
          {},
          {}};
}

}  // namespace scriptor::framework
