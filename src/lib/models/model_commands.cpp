#include "model_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app.hpp"
#include "lib/http/http_client.hpp"
#include "lib/http/http_commands.hpp"
#include "lib/storage/app_data_dir.hpp"
#include "lib/storage/os_error.hpp"
#include "lib/utf8.hpp"

namespace scriptor::models {
namespace {

namespace fs = std::filesystem;

constexpr char kModelsFolder[] = "models";
constexpr std::string_view kPartSuffix = ".part";

bool kept_as_is(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool is_utf8_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::string path_text(const fs::path& path) { return utf8_lossy(path.string()); }

// A whole-file write: a write interrupted by a signal is retried, one of zero bytes is an error.
Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return storage::last_os_failure();
    if (written == 0) return fail("write of zero bytes");
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return success();
}

// One download's state, shared by the body sink on the transfer thread and the completion.
struct Download {
  std::string url;
  fs::path destination;
  fs::path part;
  ProgressReport report;
  int fd = -1;
  std::uint64_t loaded = 0;
  std::uint64_t reported = 0;
  std::optional<std::uint64_t> announced;
  std::optional<Failure> write_failure;

  ~Download() {
    if (fd >= 0) ::close(fd);
  }

  Status open_part() {
    do {
      fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? Status(storage::last_os_failure()) : success();
  }

  bool take(std::string_view piece, std::optional<std::uint64_t> length) {
    if (fd < 0) {
      announced = length;
      if (auto opened = open_part(); !opened) return refuse(opened.failure());
    }
    if (auto written = write_all(fd, piece); !written) return refuse(written.failure());
    loaded += piece.size();
    if (loaded - reported > kProgressStep) {
      reported = loaded;
      report({url, loaded, announced.value_or(0)});
    }
    return true;
  }

  bool refuse(Failure failure) {
    write_failure = std::move(failure);
    return false;
  }

  // Closes the file and renames it into place, unless the body came up short.
  Outcome<std::string> commit() {
    if (fd < 0) {
      if (auto opened = open_part(); !opened) return opened.failure();
    }
    const int closing = std::exchange(fd, -1);
    if (::close(closing) != 0) return storage::last_os_failure();
    if (announced && loaded != *announced) {
      return fail("network error: the answer ended after " + std::to_string(loaded) + " of " + std::to_string(*announced) + " bytes");
    }
    std::error_code error;
    fs::rename(part, destination, error);
    if (error) return fail(error.message());
    report({url, loaded, loaded});
    return path_text(destination);
  }
};

// One download per destination at a time: a second call for it waits for the first's result.
std::mutex waiting_mutex;
std::map<fs::path, std::vector<Deferred<std::string>::Settle>> waiting;

bool join_running(const fs::path& destination, const Deferred<std::string>::Settle& settle) {
  std::lock_guard lock(waiting_mutex);
  auto running = waiting.find(destination);
  if (running == waiting.end()) {
    waiting.emplace(destination, std::vector<Deferred<std::string>::Settle>{});
    return false;
  }
  running->second.push_back(settle);
  return true;
}

void finish(const fs::path& destination, const Deferred<std::string>::Settle& settle, const Outcome<std::string>& outcome) {
  std::vector<Deferred<std::string>::Settle> others;
  {
    std::lock_guard lock(waiting_mutex);
    others = std::move(waiting[destination]);
    waiting.erase(destination);
  }
  settle(outcome);
  for (const auto& other : others) other(outcome);
}

std::optional<std::uint64_t> nonempty_size(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);  // follows links
  if (error || size == 0) return std::nullopt;
  return size;
}

std::string origin_of(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  const size_t path = url.find('/', scheme + 3);
  return std::string(url.substr(0, path));
}

http::ClientSettings hub_client(const FetchTarget& target) {
  http::ClientSettings settings = http::download_client();
  if (target.stall_window && settings.stall_guard) settings.stall_guard->window = *target.stall_window;
  settings.user_agent = "Scriptor (thesis writing app)";
  // The hub sends files on from its storage: follow only to encrypted addresses, or in test
  // runs to the stand-in's own origin.
  settings.allow_redirect = [origin = origin_of(target.hub_base)](const std::string& location) {
    return location.starts_with("https://") || origin_of(location) == origin;
  };
  return settings;
}

void download(std::shared_ptr<Download> state, const std::string& request_url, const FetchTarget& target,
              const Deferred<std::string>::Settle& settle) {
  http::Request request{.method = "GET", .url = request_url, .headers = {}, .body = std::nullopt};
  request.body_sink = [state](std::string_view piece, std::optional<std::uint64_t> length) { return state->take(piece, length); };
  http::send(std::move(request), hub_client(target)).then([state, settle](Outcome<http::Response> answer) {
    Outcome<std::string> result = [&]() -> Outcome<std::string> {
      if (state->write_failure) return *state->write_failure;
      if (!answer) return answer.failure();
      if (answer.value().status < 200 || answer.value().status > 299) return fail("HTTP " + std::to_string(answer.value().status));
      return state->commit();
    }();
    finish(state->destination, settle, result);
  });
}

const char* test_hub(framework::App* app) {
  const char* value = app && app->automation() ? std::getenv("SCRIPTOR_TEST_MODEL_HUB") : nullptr;
  return value && *value ? value : nullptr;
}

}  // namespace

std::optional<std::string> model_file_name(std::string_view url) {
  if (!url.starts_with(kModelHubPrefix)) return std::nullopt;
  while (url.starts_with(kModelHubPrefix)) url.remove_prefix(kModelHubPrefix.size());
  std::string name;
  for (unsigned char c : url) {
    if (kept_as_is(c)) name += static_cast<char>(c);
    else if (!is_utf8_continuation(c)) name += '_';
  }
  // The folder itself, its parent, or a name that a download in progress would take.
  if (name.empty() || name == "." || name == ".." || name.ends_with(kPartSuffix)) return std::nullopt;
  return name;
}

Deferred<std::string> fetch_model(const std::string& url, FetchTarget target, ProgressReport report) {
  auto name = model_file_name(url);
  if (!name) return fail(kUrlRefused);
  std::error_code error;
  fs::create_directories(target.folder, error);
  if (error) return fail(error.message());
  const fs::path destination = target.folder / *name;
  if (nonempty_size(destination)) return path_text(destination);
  const std::string request_url = target.hub_base + url.substr(kModelHubPrefix.size());
  return Deferred<std::string>::later([=](Deferred<std::string>::Settle settle) {
    if (join_running(destination, settle)) return;
    auto state = std::make_shared<Download>();
    state->url = url;
    state->destination = destination;
    state->part = fs::path(destination.string() + std::string(kPartSuffix));
    state->report = report;
    download(std::move(state), request_url, target, settle);
  });
}

Deferred<std::string> model_fetch(framework::App* app, const std::string& url) {
  if (!model_file_name(url)) return fail(kUrlRefused);
  auto folder = storage::ensure_app_data_subdir(kModelsFolder);
  if (!folder) return folder.failure();
  FetchTarget target{.folder = folder.value()};
  if (const char* hub = test_hub(app)) target.hub_base = hub;
  return fetch_model(url, std::move(target), [app](const ModelProgress& progress) {
    if (!app) return;
    app->emit(kModelProgressEvent, nlohmann::json{{"url", progress.url}, {"loaded", progress.loaded}, {"total", progress.total}});
  });
}

Outcome<std::uint64_t> folder_size(const fs::path& folder) {
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0) return std::uint64_t{0};
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return fail(error.message());
  std::uint64_t total = 0;
  for (const auto& entry : entries) {
    struct stat own {};
    if (::lstat(entry.path().c_str(), &own) == 0) total += static_cast<std::uint64_t>(own.st_size);
  }
  return total;
}

Status remove_folder(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder, error);
  if (error) return fail(error.message());
  return success();
}

Outcome<std::uint64_t> models_size() {
  auto base = storage::app_data_dir();
  if (!base) return base.failure();
  return folder_size(base.value() / kModelsFolder);
}

Status models_clear() {
  auto base = storage::app_data_dir();
  if (!base) return base.failure();
  return remove_folder(base.value() / kModelsFolder);
}

}  // namespace scriptor::models
