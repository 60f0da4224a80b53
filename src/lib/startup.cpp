#include "lib/startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "framework/services/core.hpp"
#include "lib/close_protocol.hpp"
#include "lib/context.hpp"
#include "lib/http/http_client.hpp"
#include "lib/open_files.hpp"
#include "lib/registry.hpp"

namespace scriptor {
namespace {

constexpr size_t kConfigStack = 8 * 1024 * 1024;

// Builds the configuration on a thread of its own with an 8 MiB stack and waits.
framework::AppConfig build_context_on_own_thread() {
  struct Job {
    std::optional<Outcome<framework::AppConfig>> result;
  } job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kConfigStack);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        static_cast<Job*>(data)->result.emplace(build_context());
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    std::abort();
  }
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    std::fprintf(stderr, "the generated application context failed during its creation: %s\n",
                 job.result ? job.result->error().c_str() : "no result");
    std::exit(101);
  }
  return std::move(job.result->value());
}

bool has_flag(int argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == flag) return true;
  return false;
}

}  // namespace

framework::PermissionAnswer on_permission_request(WebKitWebView*, framework::PermissionKind kind) {
  return kind == framework::PermissionKind::Microphone ? framework::PermissionAnswer::Allow
                                                        : framework::PermissionAnswer::Default;
}

Status setup_handler(framework::App& app) {
  const auto& windows = app.config().windows;
  if (windows.empty()) return fail("finestra mancante");
  framework::WindowBuilder builder{windows.front(), on_permission_request};
  auto created = app.create_window(std::move(builder));
  if (!created) return created.failure();
  return success();
}

// Test runs only: HTTPS servers of the test suite carry certificates of a throwaway authority,
// and may stand in for a service's own host.
void trust_test_authority(bool automation) {
  const char* file = automation ? std::getenv("SCRIPTOR_TEST_CA_FILE") : nullptr;
  if (file && *file) http::use_ca_file(file);
  const char* connect_to = automation ? std::getenv("SCRIPTOR_TEST_CONNECT_TO") : nullptr;
  if (connect_to && *connect_to) http::use_connect_to(connect_to);
}

void run(int argc, char** argv) {
  add_open_files(collect_document_args(std::vector<std::string>(argv + std::min(argc, 1), argv + argc)));
  const bool automation = has_flag(argc, argv, "--automation");
  trust_test_authority(automation);

  framework::AppBuilder builder;
  builder.single_instance(on_second_instance)
      .plugin(framework::dialog_plugin())
      .plugin(framework::opener_plugin())
      .invoke_handler(invoke_dispatcher)
      .setup(setup_handler)
      .on_window_event(on_window_event_handler)
      .automation(automation);

  std::unique_ptr<framework::App> app = builder.build(build_context_on_own_thread());
  const int status = app->run(argc, argv, on_run_event);
  app.reset();
  std::exit(status);
}

}  // namespace scriptor
