#pragma once
// Files compiled into the executable by the embed_files build tool.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scriptor::framework {

struct EmbeddedFile {
  std::string_view path;  // absolute, "/index.html"
  std::size_t offset;     // into the bundle's blob
  std::size_t size;       // stored bytes
  std::size_t original_size;
};

struct EmbeddedBundle {
  const EmbeddedFile* files;  // sorted by path
  std::size_t count;
  const unsigned char* blob;
  bool compressed;  // Brotli streams

  const EmbeddedFile* find(std::string_view path) const;
  std::string_view stored_bytes(const EmbeddedFile& file) const;
  // The file's original bytes (decompressed when needed); nullopt for a corrupt stream.
  std::optional<std::string> contents(const EmbeddedFile& file) const;
  // Convenience for text resources; empty when absent.
  std::string text(std::string_view path) const;
};

}  // namespace scriptor::framework
