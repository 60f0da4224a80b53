#include "lib/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace scriptor {
namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Thesis files are mostly ASCII: skip it eight bytes at a time.
size_t ascii_prefix(std::string_view bytes, size_t from) {
  size_t i = from;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

// The length of the well-formed sequence at bytes[i], or, as a negative number, the
// length of its maximal ill-formed subpart (at least one byte).
int sequence_at(std::string_view bytes, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x80) return 1;
  int length;
  unsigned char second_min = 0x80, second_max = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_min = 0xA0;  // overlong
    if (lead == 0xED) second_max = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_min = 0x90;  // overlong
    if (lead == 0xF4) second_max = 0x8F;  // above U+10FFFF
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    if (i + k >= bytes.size()) return -k;
    const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
    const bool fits = k == 1 ? (c >= second_min && c <= second_max) : is_continuation(c);
    if (!fits) return -k;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  size_t i = ascii_prefix(bytes, 0);
  while (i < bytes.size()) {
    const int length = sequence_at(bytes, i);
    if (length < 0) return false;
    i = ascii_prefix(bytes, i + static_cast<size_t>(length));
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t ascii_end = ascii_prefix(bytes, i);
    out.append(bytes.substr(i, ascii_end - i));
    i = ascii_end;
    if (i == bytes.size()) break;
    const int length = sequence_at(bytes, i);
    if (length > 0) {
      out.append(bytes.substr(i, static_cast<size_t>(length)));
      i += static_cast<size_t>(length);
    } else {
      out += "\uFFFD";
      i += static_cast<size_t>(-length);
    }
  }
  return out;
}

}  // namespace scriptor
