#pragma once
// The wire form of TL values: little-endian integers, byte strings padded to four bytes,
// boxed vectors. Readers check every length and count against the bytes left, so a cut or
// forged answer is a DecodeError, never a read past the buffer.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scriptor::telegram::tl {

using Int128 = std::array<std::uint8_t, 16>;
using Int256 = std::array<std::uint8_t, 32>;

// Bytes already serialised: the query of a wrapping method, or an answer left to its caller.
struct Raw {
  std::string bytes;
};

inline constexpr std::uint32_t kVectorId = 0x1cb5c415;
inline constexpr std::uint32_t kBoolTrue = 0x997275b5;
inline constexpr std::uint32_t kBoolFalse = 0xbc799737;

class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Writer {
 public:
  void u32(std::uint32_t value);
  void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
  void i64(std::int64_t value);
  void f64(double value);
  void raw(std::string_view bytes) { out_.append(bytes); }
  void reserve(std::size_t size) { out_.reserve(size); }
  // Length prefix (one byte below 254, else 0xfe and three bytes), bytes, zero padding.
  void bytes(std::string_view value);

  const std::string& data() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  std::uint32_t u32();
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::int64_t i64();
  double f64();
  std::string_view take(std::size_t count);
  std::string bytes();
  // The rest of the buffer, for values whose type only the caller knows.
  std::string_view rest();
  // A vector's element count, after its constructor: each element takes at least
  // `min_element` bytes, so a count the buffer cannot hold is refused before any allocation.
  std::size_t count(std::size_t min_element);

  std::size_t remaining() const { return bytes_.size() - pos_; }
  std::size_t position() const { return pos_; }

 private:
  void need(std::size_t count) const;

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

[[noreturn]] void unknown_constructor(std::uint32_t id, const char* type);
void expect_id(Reader& in, std::uint32_t id, const char* name);

inline void write(Writer& out, std::int32_t value) { out.i32(value); }
inline void write(Writer& out, std::int64_t value) { out.i64(value); }
inline void write(Writer& out, double value) { out.f64(value); }
inline void write(Writer& out, const std::string& value) { out.bytes(value); }
inline void write(Writer& out, bool value) { out.u32(value ? kBoolTrue : kBoolFalse); }
inline void write(Writer& out, const Raw& value) { out.raw(value.bytes); }
template <std::size_t N>
void write(Writer& out, const std::array<std::uint8_t, N>& value) {
  out.raw(std::string_view(reinterpret_cast<const char*>(value.data()), N));
}
template <class T>
void write(Writer& out, const std::vector<T>& values) {
  out.u32(kVectorId);
  out.i32(static_cast<std::int32_t>(values.size()));
  for (const auto& value : values) write(out, value);
}

inline void read(Reader& in, std::int32_t& value) { value = in.i32(); }
inline void read(Reader& in, std::int64_t& value) { value = in.i64(); }
inline void read(Reader& in, double& value) { value = in.f64(); }
inline void read(Reader& in, std::string& value) { value = in.bytes(); }
void read(Reader& in, bool& value);
inline void read(Reader& in, Raw& value) { value.bytes = std::string(in.rest()); }
template <std::size_t N>
void read(Reader& in, std::array<std::uint8_t, N>& value) {
  const auto bytes = in.take(N);
  std::copy(bytes.begin(), bytes.end(), value.begin());
}
template <class T>
void read(Reader& in, std::vector<T>& values) {
  expect_id(in, kVectorId, "Vector");
  const std::size_t count = in.count(4);
  values.clear();
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) read(in, values.emplace_back());
}

// A whole value from a whole buffer: bytes left over mean the answer is not what it claims.
template <class T>
T decode(std::string_view bytes) {
  Reader in(bytes);
  T value{};
  read(in, value);
  if (in.remaining() != 0) throw DecodeError("trailing bytes after a TL value");
  return value;
}

template <class T>
std::string encode(const T& value) {
  Writer out;
  write(out, value);
  return out.take();
}

}  // namespace scriptor::telegram::tl
