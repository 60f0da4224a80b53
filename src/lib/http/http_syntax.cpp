#include "http_syntax.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace scriptor::http {
namespace {

// Non-ASCII characters whose full Unicode upper case is plain ASCII; every other
// non-ASCII character stays non-ASCII when upper-cased and so can never be a token.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kAsciiUpperCases{{
    {"\u00DF", "SS"}, {"\u0131", "I"}, {"\u017F", "S"}, {"\uFB00", "FF"}, {"\uFB01", "FI"},
    {"\uFB02", "FL"}, {"\uFB03", "FFI"}, {"\uFB04", "FFL"}, {"\uFB05", "ST"}, {"\uFB06", "ST"},
}};

std::optional<std::string> upper_case(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      ++i;
      continue;
    }
    auto special = std::find_if(kAsciiUpperCases.begin(), kAsciiUpperCases.end(),
                                [&](const auto& entry) { return text.substr(i).starts_with(entry.first); });
    if (special == kAsciiUpperCases.end()) return std::nullopt;
    out += special->second;
    i += special->first.size();
  }
  return out;
}

bool is_tchar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at the start of `bytes`, or the length of its
// maximal invalid subpart as a negative number.
int utf8_sequence(std::string_view bytes) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  int length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    if (static_cast<size_t>(k) >= bytes.size()) return -k;
    unsigned char c = at(k);
    bool fits = k == 1 ? (c >= low && c <= high) : is_continuation(c);
    if (!fits) return -k;
  }
  return length;
}

}  // namespace

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_tchar(static_cast<unsigned char>(c)); });
}

std::optional<std::string> normalize_method(std::string_view method) {
  auto upper = upper_case(method);
  if (!upper || !is_token(*upper)) return std::nullopt;
  return upper;
}

bool is_sendable_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\t') || c == 0x7F;
  });
}

bool is_visible_ascii(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    return c == '\t' || (c >= 32 && c <= 126);
  });
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    int length = utf8_sequence(bytes.substr(i));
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

bool starts_with_http_scheme(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

}  // namespace scriptor::http
