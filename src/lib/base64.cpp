#include "base64.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace scriptor {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNotASymbol = 0xFF;

constexpr std::array<std::uint8_t, 256> make_reverse_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kNotASymbol;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}
constexpr auto kReverse = make_reverse_table();

// Two symbols for every 12-bit value: half the lookups of one symbol at a time.
constexpr std::array<std::array<char, 2>, 4096> make_pair_table() {
  std::array<std::array<char, 2>, 4096> table{};
  for (int i = 0; i < 4096; ++i) table[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
  return table;
}
constexpr auto kPairs = make_pair_table();

std::uint32_t symbol_value(std::string_view text, size_t offset) {
  return kReverse[static_cast<unsigned char>(text[offset])];
}

Failure symbol_failure(const char* what, std::string_view text, size_t offset) {
  return fail(std::string(what) + " " + std::to_string(static_cast<unsigned char>(text[offset])) + ", offset " +
              std::to_string(offset) + ".");
}

// After the first "=" only "=" may follow: a data symbol there means the padding
// stood in the middle.
std::optional<Failure> check_padding_tail(std::string_view text, size_t padding_start) {
  for (size_t i = padding_start; i < text.size(); ++i) {
    if (text[i] == '=') continue;
    if (symbol_value(text, i) == kNotASymbol) return symbol_failure("Invalid symbol", text, i);
    return symbol_failure("Invalid symbol", text, padding_start);
  }
  return std::nullopt;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | in[i + 2];
    std::memcpy(o, kPairs[n >> 12].data(), 2);
    std::memcpy(o + 2, kPairs[n & 0xFFF].data(), 2);
    o += 4;
  }
  if (const size_t rest = bytes.size() - i; rest > 0) {
    const std::uint32_t n = std::uint32_t{in[i]} << 16 | (rest == 2 ? std::uint32_t{in[i + 1]} << 8 : 0);
    o[0] = kAlphabet[n >> 18];
    o[1] = kAlphabet[n >> 12 & 63];
    o[2] = rest == 2 ? kAlphabet[n >> 6 & 63] : '=';
    o[3] = '=';
  }
  return out;
}

Outcome<std::string> base64_decode(std::string_view text) {
  const size_t symbols = std::min(text.find('='), text.size());
  const size_t whole = symbols / 4 * 4;
  std::string out(whole / 4 * 3, '\0');
  char* o = out.data();
  for (size_t i = 0; i < whole; i += 4) {
    const std::uint32_t a = symbol_value(text, i), b = symbol_value(text, i + 1), c = symbol_value(text, i + 2),
                        d = symbol_value(text, i + 3);
    if ((a | b | c | d) & 0x80) {  // only kNotASymbol has the high bit
      size_t bad = i;
      while (symbol_value(text, bad) != kNotASymbol) ++bad;
      return symbol_failure("Invalid symbol", text, bad);
    }
    const std::uint32_t n = a << 18 | b << 12 | c << 6 | d;
    o[0] = static_cast<char>(n >> 16);
    o[1] = static_cast<char>(n >> 8);
    o[2] = static_cast<char>(n);
    o += 3;
  }

  std::uint32_t last_group = 0;
  for (size_t i = whole; i < symbols; ++i) {
    const std::uint32_t value = symbol_value(text, i);
    if (value == kNotASymbol) return symbol_failure("Invalid symbol", text, i);
    last_group = last_group << 6 | value;
  }
  if (auto failure = check_padding_tail(text, symbols)) return *failure;

  const size_t rest = symbols - whole;
  if (rest == 1) return fail("Invalid input length.");
  if (text.size() - symbols != (4 - rest) % 4) return fail("Invalid padding.");
  if (rest == 0) return out;
  // Two symbols carry one byte and four spare bits, three carry two bytes and two.
  const int spare_bits = rest == 2 ? 4 : 2;
  if (last_group & ((1u << spare_bits) - 1)) return symbol_failure("Invalid last symbol", text, symbols - 1);
  last_group >>= spare_bits;
  if (rest == 3) out += static_cast<char>(last_group >> 8);
  out += static_cast<char>(last_group);
  return out;
}

}  // namespace scriptor
