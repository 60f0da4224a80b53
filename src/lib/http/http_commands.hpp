#pragma once
// The HTTP proxy commands: one exchange each, for web services the page cannot reach
// itself because of its cross-origin limits.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/deferred.hpp"
#include "http_client.hpp"

namespace scriptor::http {

struct FetchUrlResult {
  std::string content_type;
  std::string base64;
};

struct HttpTextResult {
  std::uint16_t status = 0;
  std::string body;
  std::optional<std::string> location;
};

struct HttpBinaryResult {
  std::uint16_t status = 0;
  std::string content_type;
  std::string base64;
};

// Sends a local file as the body of one HTTPS request, read from disk as it goes; a redirect is
// answered, not followed.
Deferred<HttpTextResult> http_upload_file(const std::string& method, const std::string& url, const HeaderList& headers,
                                          const std::string& path);

// Settings of downloads of unknown size: no overall limit, but connection and stall limits.
ClientSettings download_client(std::optional<std::uint64_t> max_bytes = std::nullopt);

Deferred<FetchUrlResult> fetch_url(const std::string& url, const std::optional<std::uint64_t>& max_bytes = std::nullopt);
Deferred<HttpTextResult> http_request(const std::string& method, const std::string& url, const HeaderList& headers,
                                      const std::optional<std::string>& body);
Deferred<HttpBinaryResult> http_binary(const std::string& method, const std::string& url, const HeaderList& headers,
                                       const std::optional<std::string>& body_base64);

// The text result of a response, shared with the file-upload command.
HttpTextResult text_result(Response&& response);

void write_http_status(nlohmann::json& out, std::uint16_t status);
void write_http_result(nlohmann::json& out, const HttpTextResult& result);

void to_json(nlohmann::json& out, const FetchUrlResult& result);
void to_json(nlohmann::json& out, const HttpTextResult& result);
void to_json(nlohmann::json& out, const HttpBinaryResult& result);

}  // namespace scriptor::http
