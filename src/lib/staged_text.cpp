#include "lib/staged_text.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace scriptor {
namespace {

// A part is shared by the texts and kept pieces that hold it and never changes.
using Parts = std::vector<std::shared_ptr<const std::string>>;

struct Staged {
  std::mutex mutex;
  std::map<std::string, Parts, std::less<>> texts;
  std::map<std::string, Parts, std::less<>> kept;
  std::size_t total = 0;  // every part counted once, however many hold it
};

std::size_t size_of(const Parts& parts) {
  std::size_t size = 0;
  for (const auto& part : parts) size += part->size();
  return size;
}

Staged& staged() {
  static Staged store;
  return store;
}

Status append_part(Staged& store, std::map<std::string, Parts, std::less<>>& into, const std::string& name,
                   const std::string& part) {
  std::lock_guard lock(store.mutex);
  if (store.total + part.size() > kStagedTextLimit) return fail("testo troppo grande da trasferire");
  into[name].push_back(std::make_shared<const std::string>(part));
  store.total += part.size();
  return success();
}

// The size of the parts that no other text or kept piece holds (a text may hold one
// kept piece twice).
std::size_t held_only_by(const Parts& parts) {
  std::map<const std::string*, long> held;
  for (const auto& part : parts) held[part.get()] += 1;
  std::size_t size = 0;
  for (const auto& part : parts) {
    auto found = held.find(part.get());
    if (found != held.end() && part.use_count() == found->second) size += part->size();
    if (found != held.end()) held.erase(found);
  }
  return size;
}

void erase(Staged& store, std::map<std::string, Parts, std::less<>>& from, std::string_view name) {
  if (auto found = from.find(name); found != from.end()) {
    store.total -= held_only_by(found->second);
    from.erase(found);
  }
}

}  // namespace

Status stage_text(const std::string& id, const std::string& part) {
  Staged& store = staged();
  return append_part(store, store.texts, id, part);
}

Unit drop_staged(const std::string& id) {
  Staged& store = staged();
  std::lock_guard lock(store.mutex);
  erase(store, store.texts, id);
  return {};
}

Status keep_part(const std::string& key, const std::string& part) {
  Staged& store = staged();
  return append_part(store, store.kept, key, part);
}

Status stage_kept(const std::string& id, const std::string& key) {
  Staged& store = staged();
  std::lock_guard lock(store.mutex);
  auto found = store.kept.find(key);
  if (found == store.kept.end()) return fail("kept text \"" + key + "\" is not there");
  Parts& text = store.texts[id];
  text.insert(text.end(), found->second.begin(), found->second.end());
  return success();
}

Unit forget_kept(const std::vector<std::string>& keys) {
  Staged& store = staged();
  std::lock_guard lock(store.mutex);
  for (const std::string& key : keys) erase(store, store.kept, key);
  return {};
}

std::size_t staged_size() {
  Staged& store = staged();
  std::lock_guard lock(store.mutex);
  return store.total;
}

std::optional<std::string> staged_text(std::string_view id) {
  Staged& store = staged();
  // Joined under the lock: the maps stay the only owners of the parts, which the
  // accounting of what they hold relies on.
  std::lock_guard lock(store.mutex);
  auto found = store.texts.find(id);
  if (found == store.texts.end()) return std::nullopt;
  std::string text;
  text.reserve(size_of(found->second));
  for (const auto& part : found->second) text += *part;
  return text;
}

}  // namespace scriptor
