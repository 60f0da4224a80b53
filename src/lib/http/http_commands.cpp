#include "http_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "lib/base64.hpp"
#include "lib/storage/os_error.hpp"
#include "lib/utf8.hpp"
#include "http_syntax.hpp"

namespace scriptor::http {
namespace {

using namespace std::chrono_literals;

constexpr char kInvalidUrl[] = "URL non valido";
constexpr char kInvalidMethod[] = "invalid HTTP method";

}  // namespace

ClientSettings download_client(std::optional<std::uint64_t> max_bytes) {
  // The download has no overall limit (files may be large), but a host that never answers,
  // stops sending or trickles a few bytes at a time must not keep the call open forever.
  return {.user_agent = "Scriptor/0.1 (thesis writing app)",
          .total_timeout = std::nullopt,
          .connect_timeout = 30s,
          .stall_guard = StallGuard{.window = 60s, .min_bytes_per_second = 512},
          .max_body_bytes = max_bytes};
}

namespace {

ClientSettings service_client(std::chrono::seconds total) {
  return {.user_agent = "Scriptor (thesis writing app)", .total_timeout = total, .connect_timeout = std::nullopt, .stall_guard = std::nullopt, .max_body_bytes = std::nullopt};
}

// Content-Type as the page sees it: missing or not plain ASCII reads as a byte stream.
std::string content_type_of(const Response& response) {
  auto value = response.header("Content-Type");
  if (!value || !is_visible_ascii(*value)) return "application/octet-stream";
  return *value;
}

Outcome<Request> service_request(const std::string& method, const std::string& url, const HeaderList& headers) {
  if (!starts_with_http_scheme(url)) return fail(kInvalidUrl);
  auto token = normalize_method(method);
  if (!token) return fail(kInvalidMethod);
  return Request{.method = *token, .url = url, .headers = headers, .body = std::nullopt};
}

// A file opened for sending: its descriptor, closed with the last request that uses it, and its
// size at opening.
Outcome<FileBody> open_body(const std::string& path) {
  if (storage::has_nul(path)) return fail(storage::kNulInPath);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return storage::last_os_failure();
  std::shared_ptr<const int> owned(new int(fd), [](const int* held) {
    ::close(*held);
    delete held;
  });
  struct stat status {};
  if (::fstat(fd, &status) != 0) return storage::last_os_failure();
  if (S_ISDIR(status.st_mode)) return storage::os_failure(EISDIR);
  return FileBody{.fd = std::move(owned), .size = static_cast<std::uint64_t>(status.st_size)};
}

}  // namespace

HttpTextResult text_result(Response&& response) {
  HttpTextResult result{.status = static_cast<std::uint16_t>(response.status), .body = {}, .location = std::nullopt};
  auto location = response.header("Location");
  if (location && is_visible_ascii(*location)) result.location = *location;
  // Most answers are valid UTF-8 already: checking is cheaper than copying.
  result.body = is_valid_utf8(response.body) ? std::move(response.body) : utf8_lossy(response.body);
  return result;
}

Deferred<FetchUrlResult> fetch_url(const std::string& url, const std::optional<std::uint64_t>& max_bytes) {
  if (!starts_with_http_scheme(url)) return fail(kInvalidUrl);
  return send(Request{.method = "GET", .url = url, .headers = {}, .body = std::nullopt}, download_client(max_bytes))
      .map([](Response&& r) -> Outcome<FetchUrlResult> {
        if (r.status < 200 || r.status > 299) return fail("HTTP " + std::to_string(r.status));
        return FetchUrlResult{.content_type = content_type_of(r), .base64 = base64_encode(r.body)};
      });
}

Deferred<HttpTextResult> http_request(const std::string& method, const std::string& url, const HeaderList& headers,
                                      const std::optional<std::string>& body) {
  auto request = service_request(method, url, headers);
  if (!request) return request.failure();
  request.value().body = body;
  return send(std::move(request.value()), service_client(120s)).map([](Response&& r) { return text_result(std::move(r)); });
}

Deferred<HttpTextResult> http_upload_file(const std::string& method, const std::string& url, const HeaderList& headers,
                                          const std::string& path) {
  // Only an encrypted address may carry a local file; checked before the file is touched.
  if (!url.starts_with("https://")) return fail(kInvalidUrl);
  auto request = service_request(method, url, headers);
  if (!request) return request.failure();
  auto body = open_body(path);
  if (!body) return body.failure();
  HeaderList sent{{"Content-Length", std::to_string(body.value().size)}};
  sent.insert(sent.end(), headers.begin(), headers.end());
  request.value().headers = std::move(sent);
  request.value().file_body = std::move(body.value());
  ClientSettings settings = service_client(3600s);
  settings.https_only = true;
  // A stream cannot be sent twice, and an upload's 308 means "incomplete": a redirect is answered.
  settings.follow_redirects = false;
  return send(std::move(request.value()), std::move(settings)).map([](Response&& r) { return text_result(std::move(r)); });
}

Deferred<HttpBinaryResult> http_binary(const std::string& method, const std::string& url, const HeaderList& headers,
                                       const std::optional<std::string>& body_base64) {
  auto request = service_request(method, url, headers);
  if (!request) return request.failure();
  if (body_base64) {
    auto bytes = base64_decode(*body_base64);
    if (!bytes) return bytes.failure();
    request.value().body = std::move(bytes.value());
  }
  return send(std::move(request.value()), service_client(900s)).map([](Response&& r) {
    return HttpBinaryResult{.status = static_cast<std::uint16_t>(r.status), .content_type = content_type_of(r),
                            .base64 = base64_encode(r.body)};
  });
}

void write_http_status(nlohmann::json& out, std::uint16_t status) { out["status"] = status; }

void write_http_result(nlohmann::json& out, const HttpTextResult& result) {
  out = nlohmann::json::object();
  write_http_status(out, result.status);
  out["body"] = result.body;
  out["location"] = result.location ? nlohmann::json(*result.location) : nlohmann::json(nullptr);
}

void to_json(nlohmann::json& out, const FetchUrlResult& result) {
  out = nlohmann::json::object();
  out["content_type"] = result.content_type;
  out["base64"] = result.base64;
}

void to_json(nlohmann::json& out, const HttpTextResult& result) { write_http_result(out, result); }

void to_json(nlohmann::json& out, const HttpBinaryResult& result) {
  out = nlohmann::json::object();
  write_http_status(out, result.status);
  out["content_type"] = result.content_type;
  out["base64"] = result.base64;
}

}  // namespace scriptor::http
