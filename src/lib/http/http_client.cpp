#include "http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "http_syntax.hpp"

namespace scriptor::http {
namespace {

using Clock = std::chrono::steady_clock;

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool has_header(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

void drop_headers(HeaderList& headers, std::initializer_list<std::string_view> names) {
  std::erase_if(headers, [&](const auto& h) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return iequals(h.first, n); });
  });
}

void ensure_curl_initialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// scheme://host:port of a URL, for telling whether a redirect leaves the origin.
std::string origin_of(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  std::string origin;
  for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    char* value = nullptr;
    if (curl_url_get(parsed.get(), part, &value, CURLU_DEFAULT_PORT) == CURLUE_OK) origin += value;
    curl_free(value);
    origin += '|';
  }
  return origin;
}

// Sends "Name;" for an empty value: curl reads "Name:" as "remove this header".
Outcome<std::unique_ptr<curl_slist, SlistDeleter>> header_list(const HeaderList& headers) {
  std::unique_ptr<curl_slist, SlistDeleter> list;
  auto append = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown) {
      list.release();
      list.reset(grown);
    }
    return grown != nullptr;
  };
  for (const auto& [name, value] : headers) {
    if (!is_token(name)) return fail("invalid HTTP header name");
    if (!is_sendable_header_value(value)) return fail("invalid HTTP header value for " + name);
    if (!append(value.empty() ? name + ";" : name + ": " + value)) return fail("out of memory");
  }
  // curl would otherwise add a form Content-Type to any body and "Expect: 100-continue"
  // to large ones; the page's headers are the whole story.
  if (!has_header(headers, "Content-Type") && !append("Content-Type:")) return fail("out of memory");
  if (!has_header(headers, "Expect") && !append("Expect:")) return fail("out of memory");
  return list;
}

struct Transfer {
  CURL* handle = nullptr;
  Response response;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& response = static_cast<Transfer*>(user)->response;
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    response.headers.clear();  // a new response (after a 1xx): its own headers only
    return line.size();
  }
  size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return line.size();
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t')) {
    value.remove_suffix(1);
  }
  response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  return line.size();
}

// Bodies arrive in pieces of a few kilobytes: growing the buffer piece by piece would
// copy a large body many times over.
constexpr curl_off_t kLargestReservation = 64 << 20;

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string& body = transfer->response.body;
  if (body.empty()) {
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > 0) body.reserve(static_cast<size_t>(std::min(announced, kLargestReservation)));
  }
  body.append(data, size * count);
  return size * count;
}

struct Hop {
  Response response;
  std::optional<std::string> redirect_url;
};

Outcome<Hop> perform_once(const Request& request, const ClientSettings& settings,
                          std::optional<std::chrono::milliseconds> timeout) {
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return fail("failed to create the HTTP client");
  auto headers = header_list(request.headers);
  if (!headers) return headers.failure();

  char error_buffer[CURL_ERROR_SIZE] = {0};
  CURL* h = easy.get();
  Transfer transfer{.handle = h, .response = {}};
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, settings.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.value().get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  if (timeout) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, timeout->count())));
  if (settings.connect_timeout) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout->count()));
  if (settings.stall_timeout) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stall_timeout->count()));
  }

  if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.body) {
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
  }

  CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    std::string detail = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
    if (code == CURLE_URL_MALFORMAT) return fail("invalid URL: " + detail);
    return fail(std::string(kNetworkErrorPrefix) + detail);
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  transfer.response.status = static_cast<unsigned>(status);
  Hop hop{std::move(transfer.response), std::nullopt};
  char* redirect = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect) hop.redirect_url = redirect;
  return hop;
}

bool is_redirect(unsigned status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The next request of a redirect chain: 301, 302 and 303 turn a request with a body
// into a GET without one; credentials never travel to another origin.
Request follow(const Request& previous, unsigned status, const std::string& target) {
  Request next = previous;
  next.url = target;
  bool becomes_get = (status == 301 || status == 302 || status == 303) && previous.method != "GET" && previous.method != "HEAD";
  if (becomes_get) {
    next.method = "GET";
    next.body.reset();
    drop_headers(next.headers, {"Content-Type", "Content-Length", "Content-Encoding", "Transfer-Encoding"});
  }
  if (origin_of(previous.url) != origin_of(target)) {
    drop_headers(next.headers, {"Authorization", "Cookie", "Proxy-Authorization"});
  }
  return next;
}

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
  auto found = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

Outcome<Response> send(const Request& request, const ClientSettings& settings) {
  ensure_curl_initialised();
  std::optional<Clock::time_point> deadline;
  if (settings.total_timeout) deadline = Clock::now() + *settings.total_timeout;

  Request current = request;
  for (int redirects = 0;; ++redirects) {
    std::optional<std::chrono::milliseconds> remaining;
    if (deadline) {
      remaining = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      if (remaining->count() <= 0) return fail(std::string(kNetworkErrorPrefix) + "operation timed out");
    }
    auto hop = perform_once(current, settings, remaining);
    if (!hop) return hop.failure();
    if (!is_redirect(hop.value().response.status) || !hop.value().redirect_url) return std::move(hop.value().response);
    if (redirects == kMaxRedirects) return fail("too many redirects (more than " + std::to_string(kMaxRedirects) + ")");
    const std::string& target = *hop.value().redirect_url;
    if (!starts_with_http_scheme(target)) return fail("redirect refused: only http and https addresses are followed");
    current = follow(current, hop.value().response.status, target);
  }
}

}  // namespace scriptor::http
