#include "lib/storage/app_data_dir.hpp"

#include "framework/user_dirs.hpp"
#include "lib/storage/file_io.hpp"

namespace scriptor::storage {

Outcome<fs::path> app_data_dir() {
  auto data_dir = framework::user_data_dir();
  if (!data_dir) return fail("unknown path");
  return fs::path(*data_dir) / kAppIdentifier;
}

Outcome<fs::path> ensure_app_data_subdir(const char* name) {
  auto dir = app_data_dir();
  if (!dir) return dir;
  if (*name) dir.value() /= name;
  if (auto made = create_dir_all(dir.value()); !made) return made.failure();
  return dir;
}

Outcome<fs::path> ensure_app_data_dir() { return ensure_app_data_subdir(""); }

}  // namespace scriptor::storage
