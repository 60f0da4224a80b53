#pragma once
// Model files of the in-page speech recognition: downloaded once from the model hub into the
// folder "models" under the application data directory, with progress events, and read back by
// the page through the asset protocol.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/deferred.hpp"
#include "lib/outcome.hpp"

namespace scriptor::framework {
class App;
}

namespace scriptor::models {

inline constexpr std::string_view kModelHubPrefix = "https://huggingface.co/";
inline constexpr char kModelProgressEvent[] = "scriptor://model-progress";
inline constexpr char kUrlRefused[] = "URL non consentito";
// Progress is reported each time this many more bytes have been written.
inline constexpr std::uint64_t kProgressStep = 2'000'000;

struct ModelProgress {
  std::string url;
  std::uint64_t loaded = 0;
  std::uint64_t total = 0;  // the announced length, 0 when none; the bytes written in the last event
};

using ProgressReport = std::function<void(const ModelProgress&)>;

// The flat file name of a hub URL; nullopt for one the command refuses.
std::optional<std::string> model_file_name(std::string_view url);

struct FetchTarget {
  std::filesystem::path folder;
  // Where requests go: the hub itself, or in test runs a stand-in for it ("http://host:port/").
  std::string hub_base = std::string(kModelHubPrefix);
  // How long a body may stay below the downloads' speed floor before the transfer ends; unset,
  // the downloads' own limit (60 s).
  std::optional<std::chrono::seconds> stall_window = std::nullopt;
};

// The local path of the URL's file, downloaded first unless a non-empty copy is there.
Deferred<std::string> fetch_model(const std::string& url, FetchTarget target, ProgressReport report);

Deferred<std::string> model_fetch(framework::App* app, const std::string& url);
Outcome<std::uint64_t> models_size();
Status models_clear();

// The same two on any folder.
Outcome<std::uint64_t> folder_size(const std::filesystem::path& folder);
Status remove_folder(const std::filesystem::path& folder);

}  // namespace scriptor::models
