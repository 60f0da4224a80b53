#include "lib/selftest.hpp"

#include <iostream>

namespace scriptor {

Status selftest_log(const std::string& message) {
  std::cerr << "[selftest] " << message << '\n' << std::flush;
  return success();
}

Status selftest_answer() { return success(); }

}  // namespace scriptor
