/*
 * Looks files up in a table and cuts their bytes out of one shared blob. Pointers and views
 * returned here refer to the bundle's own storage, while contents and text return copies.
 */
#include "framework/embedded.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace scriptor::framework {

const EmbeddedFile* EmbeddedBundle::find(std::string_view path) const {
  const EmbeddedFile* end = files + count;
  const EmbeddedFile* it =
      std::lower_bound(files, end, path, [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  return it != end && it->path == path ? it : nullptr;
}

std::string_view EmbeddedBundle::stored_bytes(const EmbeddedFile& file) const {
  return {reinterpret_cast<const char*>(blob) + file.offset, file.size};
}

std::optional<std::string> EmbeddedBundle::contents(const EmbeddedFile& file) const {
  std::string_view stored = stored_bytes(file);
  if (!compressed) return std::string(stored);
  // The one-shot decoder needs room for the whole result, so the recorded original size sets the
  // buffer and then verifies the output.
  std::string out(file.original_size, '\0');
  size_t size = out.size();
  if (BrotliDecoderDecompress(stored.size(), reinterpret_cast<const uint8_t*>(stored.data()), &size,
                              reinterpret_cast<uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      size != file.original_size)
    return std::nullopt;
  return out;
}

std::string EmbeddedBundle::text(std::string_view path) const {
  const EmbeddedFile* file = find(path);
  if (!file) return {};
  // A corrupt stream reads as empty here, just like an absent file.
  return contents(*file).value_or(std::string());
}

}  // namespace scriptor::framework
