#pragma once
// The small pieces of HTTP syntax the proxy commands check or produce.
#include <optional>
#include <string>
#include <string_view>

namespace scriptor::http {

// Upper-cases the method text and checks it is an HTTP token; nullopt when it is not.
std::optional<std::string> normalize_method(std::string_view method);

bool is_token(std::string_view text);

// A request header value the client may send: no control characters (tab aside), so
// a CR or LF can never split the request.
bool is_sendable_header_value(std::string_view value);

// A response header value the page may see: visible ASCII and tabs only.
bool is_visible_ascii(std::string_view value);

bool starts_with_http_scheme(std::string_view url);

}  // namespace scriptor::http
