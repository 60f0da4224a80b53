#include "http_client.hpp"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <memory>

#include "http_syntax.hpp"
#include "lib/runtime.hpp"
#include "transfer_loop.hpp"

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

bool append_line(std::unique_ptr<curl_slist, SlistDeleter>& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown) {
    static_cast<void>(list.release());
    list.reset(grown);
  }
  return grown != nullptr;
}

// Sends "Name;" for an empty value: curl reads "Name:" as "remove this header".
Outcome<std::unique_ptr<curl_slist, SlistDeleter>> header_list(const HeaderList& headers) {
  std::unique_ptr<curl_slist, SlistDeleter> list;
  auto append = [&](const std::string& line) { return append_line(list, line); };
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

// One request of an exchange, alive until its transfer ends.
struct Hop {
  std::unique_ptr<CURL, EasyDeleter> easy;
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  Response response;
  // libcurl takes a connection closed inside the header block for a whole answer without a
  // body; only the blank line that ends the block makes it one.
  bool headers_ended = false;
  // The body may not grow past this; a transfer that tries is ended at once.
  std::optional<std::size_t> max_body;
  bool too_large = false;
  // A 2xx body goes to the request's sink, once the first piece shows the status.
  BodySink sink;
  std::optional<bool> streaming;
  bool sink_refused = false;
  // A request body read from a file as it is sent.
  std::optional<FileBody> upload;
  std::uint64_t uploaded = 0;
  char error_buffer[CURL_ERROR_SIZE] = {0};
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  auto& response = hop.response;
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    response.headers.clear();  // a new response (after a 1xx): its own headers only
    hop.headers_ended = false;
    return line.size();
  }
  if (line == "\r\n" || line == "\n") {
    hop.headers_ended = true;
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

std::optional<std::uint64_t> announced_length(CURL* easy) {
  curl_off_t announced = -1;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced < 0) return std::nullopt;
  return static_cast<std::uint64_t>(announced);
}

bool streams_body(Hop& hop) {
  if (!hop.streaming) {
    long status = 0;
    curl_easy_getinfo(hop.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    hop.streaming = hop.sink && status >= 200 && status <= 299;
  }
  return *hop.streaming;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* hop = static_cast<Hop*>(user);
  std::string& body = hop->response.body;
  const size_t length = size * count;
  if (streams_body(*hop)) {
    if (hop->sink(std::string_view(data, length), announced_length(hop->easy.get()))) return length;
    hop->sink_refused = true;
    return 0;
  }
  if (body.empty()) {
    curl_off_t announced = -1;
    curl_easy_getinfo(hop->easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > 0 && hop->max_body && static_cast<std::size_t>(announced) > *hop->max_body) hop->too_large = true;
    if (announced > 0 && !hop->too_large) body.reserve(static_cast<size_t>(std::min(announced, kLargestReservation)));
  }
  if (hop->max_body && body.size() + length > *hop->max_body) hop->too_large = true;
  // Answering fewer bytes than given makes libcurl end the transfer.
  if (hop->too_large) return 0;
  body.append(data, length);
  return length;
}

// Hands libcurl the next piece of a file body; a file that shrinks or grows while it is sent
// aborts the transfer rather than letting a partial upload pass for a whole one.
size_t on_upload(char* buffer, size_t size, size_t count, void* user) {
  auto* hop = static_cast<Hop*>(user);
  const FileBody& body = *hop->upload;
  const std::uint64_t left = body.size - hop->uploaded;
  if (left == 0) return 0;
  const size_t wanted = static_cast<size_t>(std::min<std::uint64_t>(left, size * count));
  ssize_t got;
  do {
    got = ::pread(*body.fd, buffer, wanted, static_cast<off_t>(hop->uploaded));
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return CURL_READFUNC_ABORT;
  hop->uploaded += static_cast<std::uint64_t>(got);
  if (hop->uploaded == body.size) {
    struct stat now {};
    if (::fstat(*body.fd, &now) != 0 || static_cast<std::uint64_t>(now.st_size) != body.size) return CURL_READFUNC_ABORT;
  }
  return static_cast<size_t>(got);
}

std::string& test_ca_file() {
  static std::string path;
  return path;
}

std::unique_ptr<curl_slist, SlistDeleter>& test_connect_to() {
  static std::unique_ptr<curl_slist, SlistDeleter> list;
  return list;
}

Outcome<std::unique_ptr<Hop>> prepare(const Request& request, const ClientSettings& settings,
                                      std::optional<std::chrono::milliseconds> timeout) {
  auto hop = std::make_unique<Hop>();
  hop->max_body = settings.max_body_bytes;
  hop->sink = request.body_sink;
  hop->easy.reset(curl_easy_init());
  if (!hop->easy) return fail("failed to create the HTTP client");
  auto headers = header_list(request.headers);
  if (!headers) return headers.failure();
  hop->headers = std::move(headers.value());

  CURL* h = hop->easy.get();
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, hop->error_buffer);
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, settings.https_only ? "https" : "http,https");
  if (!test_ca_file().empty()) curl_easy_setopt(h, CURLOPT_CAINFO, test_ca_file().c_str());
  if (test_connect_to()) curl_easy_setopt(h, CURLOPT_CONNECT_TO, test_connect_to().get());
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, settings.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, hop->headers.get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, hop.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, hop.get());
  // A streamed body goes to disk: larger pieces mean fewer writes for the same bytes.
  if (request.body_sink) curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 512L * 1024);
  if (timeout) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, timeout->count())));
  if (settings.connect_timeout) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout->count()));
  if (settings.stall_guard) {
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, settings.stall_guard->min_bytes_per_second);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stall_guard->window.count()));
  }

  if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.file_body) {
    hop->upload = request.file_body;
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, on_upload);
    curl_easy_setopt(h, CURLOPT_READDATA, hop.get());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.file_body->size));
  } else if (request.body) {
    // The exchange keeps the request, and so the body, until the hop ends.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
  }
  return hop;
}

Outcome<Response> hop_result(Hop& hop, CURLcode code) {
  if (hop.too_large) return fail(std::string(kBodyTooLarge));
  if (hop.sink_refused) return fail(std::string(kBodyNotStored));
  if (code != CURLE_OK) {
    std::string detail = hop.error_buffer[0] ? hop.error_buffer : curl_easy_strerror(code);
    if (code == CURLE_URL_MALFORMAT) return fail("invalid URL: " + detail);
    return fail(std::string(kNetworkErrorPrefix) + detail);
  }
  if (!hop.headers_ended) return fail(std::string(kNetworkErrorPrefix) + "the connection closed inside the answer's headers");
  long status = 0;
  curl_easy_getinfo(hop.easy.get(), CURLINFO_RESPONSE_CODE, &status);
  hop.response.status = static_cast<unsigned>(status);
  return std::move(hop.response);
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

void use_ca_file(std::string path) { test_ca_file() = std::move(path); }

void use_connect_to(std::string_view entries) {
  std::unique_ptr<curl_slist, SlistDeleter> list;
  for (size_t start = 0; start < entries.size();) {
    const size_t end = std::min(entries.find(',', start), entries.size());
    const std::string entry(entries.substr(start, end - start));
    if (!entry.empty() && !append_line(list, entry)) return;
    start = end + 1;
  }
  test_connect_to() = std::move(list);
}

std::optional<std::string> Response::header(std::string_view name) const {
  auto found = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

namespace {

struct Exchange {
  Request current;
  ClientSettings settings;
  std::optional<Clock::time_point> deadline;
  int redirects = 0;
  Deferred<Response>::Settle settle;
};

void start_hop(const std::shared_ptr<Exchange>& exchange);

// Runs on the transfer thread: either the exchange ends, or its next hop starts.
void hop_ended(const std::shared_ptr<Exchange>& exchange, Hop& hop, CURLcode code) {
  auto result = hop_result(hop, code);
  if (!result) return exchange->settle(result.failure());
  char* redirect = nullptr;
  if (!exchange->settings.follow_redirects || !is_redirect(result.value().status) || curl_easy_getinfo(hop.easy.get(), CURLINFO_REDIRECT_URL, &redirect) != CURLE_OK ||
      !redirect) {
    return exchange->settle(std::move(result));
  }
  if (exchange->redirects == kMaxRedirects) {
    return exchange->settle(fail("too many redirects (more than " + std::to_string(kMaxRedirects) + ")"));
  }
  const std::string target = redirect;
  if (!starts_with_http_scheme(target)) return exchange->settle(fail("redirect refused: only http and https addresses are followed"));
  if (exchange->settings.allow_redirect && !exchange->settings.allow_redirect(target)) {
    return exchange->settle(fail("redirect refused: " + target));
  }
  exchange->current = follow(exchange->current, result.value().status, target);
  ++exchange->redirects;
  start_hop(exchange);
}

void start_hop(const std::shared_ptr<Exchange>& exchange) {
  std::optional<std::chrono::milliseconds> remaining;
  if (exchange->deadline) {
    remaining = std::chrono::duration_cast<std::chrono::milliseconds>(*exchange->deadline - Clock::now());
    if (remaining->count() <= 0) return exchange->settle(fail(std::string(kNetworkErrorPrefix) + "operation timed out"));
  }
  auto prepared = prepare(exchange->current, exchange->settings, remaining);
  if (!prepared) return exchange->settle(prepared.failure());
  std::shared_ptr<Hop> hop = std::move(prepared.value());
  run_transfer(hop->easy.get(), [exchange, hop](CURLcode code) { hop_ended(exchange, *hop, code); });
}

}  // namespace

Deferred<Response> send(Request request, ClientSettings settings) {
  return Deferred<Response>::later([request = std::move(request), settings = std::move(settings)](Deferred<Response>::Settle settle) mutable {
    ensure_curl_initialised();
    auto exchange = std::make_shared<Exchange>();
    exchange->current = std::move(request);
    exchange->settings = std::move(settings);
    if (exchange->settings.total_timeout) exchange->deadline = Clock::now() + *exchange->settings.total_timeout;
    exchange->settle = [settle = std::move(settle)](Outcome<Response> result) {
      spawn([settle, result = std::move(result)]() mutable { settle(std::move(result)); });
    };
    start_hop(exchange);
  });
}

}  // namespace scriptor::http
