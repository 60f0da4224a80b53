#include "telegram/tl_codec.hpp"

#include <cstdio>
#include <cstring>

namespace scriptor::telegram::tl {
namespace {

constexpr std::size_t kLongLengthMark = 254;

std::size_t padding(std::size_t length) { return (4 - length % 4) % 4; }

}  // namespace

void Writer::u32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<char>((value >> shift) & 0xff));
}

void Writer::i64(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  u32(static_cast<std::uint32_t>(bits));
  u32(static_cast<std::uint32_t>(bits >> 32));
}

void Writer::f64(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  i64(static_cast<std::int64_t>(bits));
}

void Writer::bytes(std::string_view value) {
  std::size_t header;
  if (value.size() < kLongLengthMark) {
    out_.push_back(static_cast<char>(value.size()));
    header = 1;
  } else {
    out_.push_back(static_cast<char>(kLongLengthMark));
    for (int shift = 0; shift < 24; shift += 8) out_.push_back(static_cast<char>((value.size() >> shift) & 0xff));
    header = 4;
  }
  out_.append(value);
  out_.append(padding(header + value.size()), '\0');
}

void Reader::need(std::size_t count) const {
  if (count > remaining()) throw DecodeError("TL value cut short");
}

std::uint32_t Reader::u32() {
  need(4);
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes_[pos_ + i]);
  pos_ += 4;
  return value;
}

std::int64_t Reader::i64() {
  const std::uint64_t low = u32();
  const std::uint64_t high = u32();
  return static_cast<std::int64_t>(low | (high << 32));
}

double Reader::f64() {
  const auto bits = static_cast<std::uint64_t>(i64());
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string_view Reader::take(std::size_t count) {
  need(count);
  const auto part = bytes_.substr(pos_, count);
  pos_ += count;
  return part;
}

std::string Reader::bytes() {
  need(1);
  std::size_t length = static_cast<std::uint8_t>(bytes_[pos_]);
  std::size_t header = 1;
  if (length == kLongLengthMark) {
    need(4);
    length = 0;
    for (int i = 3; i >= 1; --i) length = (length << 8) | static_cast<std::uint8_t>(bytes_[pos_ + i]);
    header = 4;
  } else if (length > kLongLengthMark) {
    throw DecodeError("bad TL string length mark");
  }
  need(header + length + padding(header + length));
  pos_ += header;
  std::string value(bytes_.substr(pos_, length));
  pos_ += length + padding(header + length);
  return value;
}

std::string_view Reader::rest() { return take(remaining()); }

std::size_t Reader::count(std::size_t min_element) {
  const std::int32_t count = i32();
  if (count < 0 || static_cast<std::size_t>(count) > remaining() / min_element)
    throw DecodeError("TL vector count exceeds the bytes left");
  return static_cast<std::size_t>(count);
}

void unknown_constructor(std::uint32_t id, const char* type) {
  char text[96];
  std::snprintf(text, sizeof text, "unknown constructor 0x%08x for %s", id, type);
  throw DecodeError(text);
}

void expect_id(Reader& in, std::uint32_t id, const char* name) {
  const std::uint32_t found = in.u32();
  if (found != id) unknown_constructor(found, name);
}

void read(Reader& in, bool& value) {
  const std::uint32_t id = in.u32();
  if (id == kBoolTrue) value = true;
  else if (id == kBoolFalse) value = false;
  else unknown_constructor(id, "Bool");
}

}  // namespace scriptor::telegram::tl
