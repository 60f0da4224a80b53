#pragma once
// The files the user picked in a file-open or file-save dialog this run, canonical, for
// the features that may only hand over a file the user chose (sending it to a chat).
// Bounded: past its capacity the earliest choices are forgotten.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>

namespace scriptor::storage {

class ChosenFiles {
 public:
  explicit ChosenFiles(std::size_t capacity) : capacity_(capacity) {}

  // A path that does not exist yet (a save dialog's answer) is kept as it will resolve.
  void remember(const std::filesystem::path& path);
  // `canonical` as the system resolves an open file.
  bool contains(const std::filesystem::path& canonical) const;

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::deque<std::filesystem::path> order_;
  std::set<std::filesystem::path> paths_;
};

ChosenFiles& user_chosen_files();

}  // namespace scriptor::storage
