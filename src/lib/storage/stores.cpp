#include "lib/storage/stores.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "lib/storage/app_data_dir.hpp"
#include "lib/storage/atomic_write.hpp"
#include "lib/storage/file_io.hpp"

namespace scriptor::storage {
namespace {

constexpr char kAutosaveFile[] = "autosave.scriptor";
constexpr char kSettingsFile[] = "settings.json";
constexpr char kDictionariesFolder[] = "dictionaries";

Outcome<fs::path> autosave_path() {
  auto dir = ensure_app_data_dir();
  if (!dir) return dir;
  return dir.value() / kAutosaveFile;
}

Outcome<fs::path> settings_path() {
  auto dir = app_data_dir();
  if (!dir) return dir;
  return dir.value() / kSettingsFile;
}

Outcome<fs::path> dictionary_path(const std::string& id) {
  if (!is_valid_dictionary_id(id)) return fail("identificativo non valido");
  auto dir = ensure_app_data_subdir(kDictionariesFolder);
  if (!dir) return dir;
  return dir.value() / (id + ".json");
}

StoredText read_stored(const Outcome<fs::path>& path) {
  if (!path) return path.failure();
  return read_text_if_present(path.value());
}

Status write_stored(const Outcome<fs::path>& path, const std::string& contents) {
  if (!path) return path.failure();
  return atomic_write(path.value(), contents);
}

}  // namespace

StoredText autosave_read() { return read_stored(autosave_path()); }

Status autosave_write(const std::string& contents) { return write_stored(autosave_path(), contents); }

StoredText settings_read() { return read_stored(settings_path()); }

Status settings_write(const std::string& contents) {
  auto dir = ensure_app_data_dir();
  if (!dir) return dir.failure();
  const fs::path path = dir.value() / kSettingsFile;
  if (auto written = atomic_write(path, contents, FileAccess::owner_only); !written) return written;
  // The sibling was 0600 already; this only matters where a file system ignored that,
  // and its failure is no reason to report the saved settings as lost.
  ::chmod(path.c_str(), 0600);
  return success();
}

bool is_valid_dictionary_id(std::string_view id) {
  auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), allowed);
}

StoredText dict_read(const std::string& id) { return read_stored(dictionary_path(id)); }

Status dict_write(const std::string& id, const std::string& contents) {
  return write_stored(dictionary_path(id), contents);
}

Status dict_delete(const std::string& id) {
  auto path = dictionary_path(id);
  if (!path) return path.failure();
  return remove_file_if_present(path.value());
}

}  // namespace scriptor::storage
