#include "lib/open_files.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "framework/app.hpp"

namespace scriptor {
namespace {

std::mutex pending_mutex;
std::vector<std::string> PENDING_OPEN_FILES;

bool ends_with_scriptor(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.ends_with(".scriptor");
}

}  // namespace

bool is_document_arg(const std::string& arg) {
  if (!g_utf8_validate(arg.data(), static_cast<gssize>(arg.size()), nullptr)) return false;
  if (!ends_with_scriptor(arg)) return false;
  struct stat info {};
  return stat(arg.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> collect_document_args(const std::vector<std::string>& args) {
  std::vector<std::string> found;
  std::copy_if(args.begin(), args.end(), std::back_inserter(found), is_document_arg);
  return found;
}

void add_open_files(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  std::lock_guard lock(pending_mutex);
  PENDING_OPEN_FILES.insert(PENDING_OPEN_FILES.end(), paths.begin(), paths.end());
}

std::vector<std::string> take_open_files() {
  std::lock_guard lock(pending_mutex);
  return std::exchange(PENDING_OPEN_FILES, {});
}

void on_second_instance(framework::App& app, const std::vector<std::string>& argv, const std::string& cwd) {
  // A relative name means the folder the user launched from; read from this process's own
  // folder it would miss the file or name another one.
  std::vector<std::string> args;
  for (auto arg = argv.empty() ? argv.begin() : argv.begin() + 1; arg != argv.end(); ++arg) {
    const bool as_given = cwd.empty() || g_path_is_absolute(arg->c_str());
    args.push_back(as_given ? *arg : (std::filesystem::path(cwd) / *arg).string());
  }
  const std::vector<std::string> found = collect_document_args(args);
  if (!found.empty()) {
    add_open_files(found);
    app.emit("scriptor://open-files", nullptr);
  }
  if (framework::Window* main = app.window("main")) main->unminimize_and_focus();
}

}  // namespace scriptor
