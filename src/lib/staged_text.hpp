#pragma once
// Large texts the page sends in parts before a command takes them whole: one message of
// tens of megabytes holds the page while it is copied and the main loop while it is read,
// and the same text written to two files need not cross twice. A text is kept under the
// page's id until the page drops it; a string argument {"staged": id} stands for it.
// Long pieces that recur from one text to the next (the images of a thesis) are kept
// apart under keys of their own and put into a text without crossing again.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/outcome.hpp"

namespace scriptor {

// What all staged texts and kept pieces together may hold, so a page that never drops cannot take the
// machine's memory.
inline constexpr std::size_t kStagedTextLimit = std::size_t{1} << 30;

// Appends `part` to the text staged under `id`, starting it when there is none.
Status stage_text(const std::string& id, const std::string& part);

Unit drop_staged(const std::string& id);

// Appends `part` to the piece kept under `key`, starting it when there is none.
Status keep_part(const std::string& key, const std::string& part);

// Appends the piece kept under `key` to the text staged under `id`.
Status stage_kept(const std::string& id, const std::string& key);

Unit forget_kept(const std::vector<std::string>& keys);

// What all staged texts and kept pieces hold now, each part counted once.
std::size_t staged_size();

// A copy of the whole text, or nullopt for an id not staged (never or dropped already).
std::optional<std::string> staged_text(std::string_view id);

}  // namespace scriptor
