#include "lib/staged_text.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace scriptor {
namespace {

// Parts never change once stored, so a command on a worker thread joins a snapshot of
// them while the main loop goes on staging and dropping.
using Parts = std::vector<std::shared_ptr<const std::string>>;

struct Staged {
  std::mutex mutex;
  std::map<std::string, Parts, std::less<>> texts;
  std::size_t total = 0;
};

Staged& staged() {
  static Staged store;
  return store;
}

}  // namespace

Status stage_text(const std::string& id, const std::string& part) {
  Staged& store = staged();
  std::lock_guard lock(store.mutex);
  if (store.total + part.size() > kStagedTextLimit) return fail("testo troppo grande da trasferire");
  store.texts[id].push_back(std::make_shared<const std::string>(part));
  store.total += part.size();
  return success();
}

Unit drop_staged(const std::string& id) {
  Staged& store = staged();
  std::lock_guard lock(store.mutex);
  if (auto found = store.texts.find(id); found != store.texts.end()) {
    for (const auto& part : found->second) store.total -= part->size();
    store.texts.erase(found);
  }
  return {};
}

std::optional<std::string> staged_text(std::string_view id) {
  Parts parts;
  {
    Staged& store = staged();
    std::lock_guard lock(store.mutex);
    auto found = store.texts.find(id);
    if (found == store.texts.end()) return std::nullopt;
    parts = found->second;
  }
  std::size_t size = 0;
  for (const auto& part : parts) size += part->size();
  std::string text;
  text.reserve(size);
  for (const auto& part : parts) text += *part;
  return text;
}

}  // namespace scriptor
