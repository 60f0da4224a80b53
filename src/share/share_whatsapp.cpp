#include "share/share_whatsapp.hpp"

namespace scriptor::share {

Outcome<std::string> share_whatsapp(const std::string& /*text*/, const std::optional<std::string>& /*path*/) {
  return fail("unavailable");
}

}  // namespace scriptor::share
