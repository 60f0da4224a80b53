#include "lib/storage/user_chosen_files.hpp"

namespace scriptor::storage {

void ChosenFiles::remember(const std::filesystem::path& path) {
  std::error_code error;
  auto canonical = std::filesystem::weakly_canonical(path, error);
  if (error) return;
  std::lock_guard lock(mutex_);
  if (!paths_.insert(canonical).second) return;
  order_.push_back(std::move(canonical));
  if (order_.size() > capacity_) {
    paths_.erase(order_.front());
    order_.pop_front();
  }
}

bool ChosenFiles::contains(const std::filesystem::path& canonical) const {
  std::lock_guard lock(mutex_);
  return paths_.contains(canonical);
}

ChosenFiles& user_chosen_files() {
  static ChosenFiles files(1024);
  return files;
}

}  // namespace scriptor::storage
