/*
 * Chooses a Content-Type from the file name first and inspects the bytes only when the extension
 * is missing or unknown. The byte check goes from fixed binary signatures to text markers and ends
 * with a plain text or binary fallback, so there is a type even for an empty file.
 */
#include "framework/content_type.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace scriptor::framework {
namespace {

// Keys are lower case and have no dot, to match what lower_extension returns.
constexpr std::pair<std::string_view, std::string_view> kByExtension[] = {
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/vnd.microsoft.icon"},
    {"wasm", "application/wasm"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"txt", "text/plain; charset=utf-8"},
    {"xml", "application/xml"},
    {"pdf", "application/pdf"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},
    {"webm", "video/webm"},
    {"mp4", "video/mp4"},
    {"bin", "application/octet-stream"},
};

struct Signature {
  std::string_view magic;
  std::string_view type;
};

// The WebAssembly entry states its length because a view made from a bare literal ends at the
// first NUL. Its magic would then be empty and match any input.
constexpr Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", "image/png"},
    {"\xff\xd8\xff", "image/jpeg"},
    {"GIF8", "image/gif"},
    {std::string_view("\0asm", 4), "application/wasm"},
    {"%PDF-", "application/pdf"},
    {"wOF2", "font/woff2"},
    {"wOFF", "font/woff"},
    {"OggS", "audio/ogg"},
    {"ID3", "audio/mpeg"},
    {"PK\x03\x04", "application/zip"},
};

std::string lower_extension(std::string_view path) {
  // Only the last component counts, so a dot in a folder name is ignored: "/a.d/README" has no
  // extension and "/x/A.TAR.GZ" gives "gz".
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  // The unsigned char parameter matters, since tolower is undefined for negative char values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::string_view sniff(std::string_view bytes) {
  for (const auto& sig : kSignatures)
    if (bytes.starts_with(sig.magic)) return sig.type;
  // RIFF is a container shared by several formats. Bytes 4 to 7 hold a size, so the format tag is
  // read at offset 8.
  if (bytes.starts_with("RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP") return "image/webp";
  // Text markers may follow blank space, unlike the signatures above, which must start at byte 0.
  size_t start = bytes.find_first_not_of(" \t\r\n");
  std::string_view text = start == std::string_view::npos ? std::string_view() : bytes.substr(start);
  // An XML prolog alone is not enough: without "<svg" in the inspected bytes, printable XML ends
  // as plain text.
  if (text.starts_with("<svg") || (text.starts_with("<?xml") && text.find("<svg") != std::string_view::npos))
    return "image/svg+xml";
  if (text.starts_with("<!doctype html") || text.starts_with("<!DOCTYPE html") || text.starts_with("<html"))
    return "text/html; charset=utf-8";
  if (text.starts_with("{") || text.starts_with("[")) return "application/json";
  bool printable = std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) {
    // Bytes from 0x80 up pass, so UTF-8 text counts as printable. The emptiness test below is
    // needed because all_of is true for no bytes.
    return c >= 0x20 || c == '\n' || c == '\r' || c == '\t';
  });
  return printable && !bytes.empty() ? "text/plain; charset=utf-8" : "application/octet-stream";
}

}  // namespace

std::string content_type_for(std::string_view path, std::string_view leading_bytes) {
  const std::string ext = lower_extension(path);
  for (const auto& [known, type] : kByExtension)
    if (known == ext) return std::string(type);
  // The cap bounds the scan when a caller passes a whole file, and substr accepts shorter or empty
  // input.
  return std::string(sniff(leading_bytes.substr(0, 512)));
}

}  // namespace scriptor::framework
