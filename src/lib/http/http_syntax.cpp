#include "http_syntax.hpp"

#include <algorithm>
#include <array>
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

bool starts_with_http_scheme(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

}  // namespace scriptor::http
