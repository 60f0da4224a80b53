#pragma once
// The Telegram client the commands talk to: one I/O thread of its own (an asio loop),
// the home data centre's connection, the retry policy (one flood wait of up to 60 s
// waited out, one input/output failure retried after a second), and moves to the data
// centre Telegram names in a *_MIGRATE_n error. Requests (or batches of requests in flight
// together) run one after another; callers get their answer on the I/O thread through a
// callback and never block it.
#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/outcome.hpp"
#include "telegram/connection.hpp"
#include "telegram/server_table.hpp"
#include "telegram/tg_store.hpp"
#include "telegram/tl_schema.hpp"
#include "telegram/update_throttle.hpp"

namespace scriptor::telegram {

struct ClientLimits {
  Limits transport;
  // One second of a flood wait; tests shorten it.
  std::chrono::milliseconds flood_second{1000};
  std::chrono::milliseconds io_retry{1000};
  std::int32_t max_flood_wait = 60;
  std::chrono::milliseconds update_window{15000};
};

class MtprotoClient {
 public:
  using Done = std::function<void(Outcome<std::string>)>;
  using BatchDone = std::function<void(Outcome<std::vector<std::string>>)>;

  MtprotoClient(std::shared_ptr<TgStore> store, ServerTable servers, ClientInfo info, ClientLimits limits = {});
  ~MtprotoClient();
  MtprotoClient(const MtprotoClient&) = delete;
  MtprotoClient& operator=(const MtprotoClient&) = delete;

  // A serialised request; `done` runs on the I/O thread with the result's bytes or the
  // error text, or at once (or on the quitting thread) when the client has quit.
  void invoke(std::string query, Done done) { invoke_on(0, std::move(query), std::move(done)); }
  // The same on data centre `dc` (0: the home one). Another data centre's connection is
  // authorised once with an authorisation the home one exports, and kept.
  void invoke_on(std::int32_t dc, std::string query, Done done);
  // Several requests in flight together on data centre `dc` (file parts): their answers in
  // their order, or the first failure for them all; retried and moved as one request.
  void invoke_all_on(std::int32_t dc, std::vector<std::string> queries, BatchDone done);

  template <class Method>
  void call(Method method, std::function<void(Outcome<typename Method::Result>)> done) {
    call_on(0, std::move(method), std::move(done));
  }
  template <class Method>
  void call_on(std::int32_t dc, Method method, std::function<void(Outcome<typename Method::Result>)> done) {
    invoke_on(dc, tl::encode(method), [done = std::move(done)](Outcome<std::string> raw) {
      if (!raw) return done(raw.failure());
      try {
        done(tl::decode<typename Method::Result>(raw.value()));
      } catch (const tl::DecodeError& error) {
        done(fail(std::string("unreadable answer from Telegram: ") + error.what()));
      }
    });
  }

  template <class Method>
  void call_all_on(std::int32_t dc, const std::vector<Method>& methods,
                   std::function<void(Outcome<std::vector<typename Method::Result>>)> done) {
    std::vector<std::string> queries;
    for (const auto& method : methods) queries.push_back(tl::encode(method));
    invoke_all_on(dc, std::move(queries), [done = std::move(done)](Outcome<std::vector<std::string>> raw) {
      if (!raw) return done(raw.failure());
      std::vector<typename Method::Result> results;
      try {
        for (const auto& answer : raw.value()) results.push_back(tl::decode<typename Method::Result>(answer));
      } catch (const tl::DecodeError& error) {
        return done(fail(std::string("unreadable answer from Telegram: ") + error.what()));
      }
      done(std::move(results));
    });
  }

  // Whether the home data centre has an authorisation key: without one, nothing is
  // signed in and no request is needed to know it.
  bool has_home_key();
  // Stops the I/O thread; requests not yet answered end with an error.
  void quit();
  bool running() const { return !io_.stopped(); }
  const std::shared_ptr<TgStore>& store() const { return store_; }
  // Told of updates at most once per update window (on the I/O thread).
  void set_update_sink(std::function<void()> sink);

 private:
  using Queries = std::vector<std::string>;
  struct Job {
    Queries queries;
    BatchDone done;
    std::int32_t dc = 0;
  };
  std::optional<Job> next_job();
  asio::awaitable<void> drain();
  asio::awaitable<Queries> with_policy(Queries queries, std::int32_t dc);
  asio::awaitable<Queries> on_home(Queries queries);
  asio::awaitable<Queries> on_other(std::int32_t dc, Queries queries);
  asio::awaitable<std::unique_ptr<Connection>> connect(std::int32_t dc);
  void drop_connection(std::int32_t dc);

  std::shared_ptr<TgStore> store_;
  ServerTable servers_;
  ClientInfo info_;
  ClientLimits limits_;
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::unique_ptr<Connection> home_;
  std::map<std::int32_t, std::unique_ptr<Connection>> others_;  // authorised file connections
  std::mutex jobs_mutex_;  // over jobs_, draining_ and closed_; never held while a job runs
  std::deque<Job> jobs_;
  bool draining_ = false;
  bool closed_ = false;
  BatchDone current_;  // the request under way; I/O thread only, until quit() has joined it
  std::unique_ptr<UpdateThrottle> updates_;
  std::thread runner_;
};

// "FLOOD_WAIT_75" -> 75; "PHONE_MIGRATE_2" -> 2; none for other messages.
std::optional<std::int32_t> flood_wait_seconds(const std::string& message);
std::optional<std::int32_t> migrate_target(const std::string& message);
// "rpc error 303: FILE_MIGRATE_4", a request's failure text, -> 4: the file lives on that
// data centre.
std::optional<std::int32_t> file_migrate_target(const std::string& message);

}  // namespace scriptor::telegram
