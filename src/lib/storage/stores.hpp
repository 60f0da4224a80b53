#pragma once
// The three stores under the application data directory: the settings file, the
// autosave copy of the open thesis and the stored dictionaries. Their contents are
// opaque text here.
#include <optional>
#include <string>
#include <string_view>

#include "lib/outcome.hpp"

namespace scriptor::storage {

using StoredText = Outcome<std::optional<std::string>>;  // nullopt: nothing stored yet

StoredText autosave_read();
Status autosave_write(const std::string& contents);

// Reading never creates the directory.
StoredText settings_read();
// The file holds service keys: it is readable by its owner only, at every moment.
Status settings_write(const std::string& contents);

// 1 to 64 bytes of ASCII letters, digits, "-" and "_": nothing that could leave the
// dictionaries folder.
bool is_valid_dictionary_id(std::string_view id);
StoredText dict_read(const std::string& id);
Status dict_write(const std::string& id, const std::string& contents);
Status dict_delete(const std::string& id);

}  // namespace scriptor::storage
