#include "telegram/mtproto_client.hpp"

#include <regex>

#include "telegram/protocol_error.hpp"

namespace scriptor::telegram {
namespace {

constexpr int kMaxMigrations = 3;
constexpr char kClosed[] = "the Telegram connection was closed";

std::optional<std::int32_t> number_after(const std::string& message, const std::regex& pattern) {
  std::smatch match;
  if (!std::regex_match(message, match, pattern) || match[1].length() > 9) return std::nullopt;
  return std::stoi(match[1]);
}

asio::awaitable<void> sleep_for(std::chrono::milliseconds duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace

std::optional<std::int32_t> flood_wait_seconds(const std::string& message) {
  static const std::regex pattern("FLOOD_WAIT_(\\d+)");
  return number_after(message, pattern);
}

std::optional<std::int32_t> migrate_target(const std::string& message) {
  static const std::regex pattern("(?:PHONE|USER|NETWORK)_MIGRATE_(\\d+)");
  return number_after(message, pattern);
}

std::optional<std::int32_t> file_migrate_target(const std::string& message) {
  static const std::regex pattern("rpc error 303: FILE_MIGRATE_(\\d+)");
  return number_after(message, pattern);
}

MtprotoClient::MtprotoClient(std::shared_ptr<TgStore> store, ServerTable servers, ClientInfo info, ClientLimits limits)
    : store_(std::move(store)),
      servers_(std::move(servers)),
      info_(std::move(info)),
      limits_(limits),
      work_(io_.get_executor()),
      runner_([this] { io_.run(); }) {}

MtprotoClient::~MtprotoClient() { quit(); }

void MtprotoClient::quit() {
  std::deque<Job> unanswered;
  {
    std::lock_guard lock(jobs_mutex_);
    if (closed_) return;
    closed_ = true;
    unanswered.swap(jobs_);
  }
  work_.reset();
  io_.stop();
  if (runner_.joinable()) {
    // The last holder may let go on the I/O thread itself, which cannot wait for its own end.
    if (runner_.get_id() == std::this_thread::get_id()) {
      runner_.detach();
    } else {
      runner_.join();
      if (current_) unanswered.push_front({{}, std::exchange(current_, nullptr)});
    }
  }
  for (auto& job : unanswered) job.done(fail(kClosed));
}

void MtprotoClient::set_update_sink(std::function<void()> sink) {
  asio::post(io_, [this, sink = std::move(sink)]() mutable {
    updates_ = std::make_unique<UpdateThrottle>(io_.get_executor(), limits_.update_window, std::move(sink));
  });
}

bool MtprotoClient::has_home_key() {
  const auto option = store_->get_dc_option(store_->get_home_dc());
  return option && option->auth_key;
}

void MtprotoClient::invoke_on(std::int32_t dc, std::string query, Done done) {
  Queries queries;
  queries.push_back(std::move(query));
  invoke_all_on(dc, std::move(queries), [done = std::move(done)](Outcome<Queries> answers) {
    if (!answers) return done(answers.failure());
    done(std::move(answers.value().front()));
  });
}

void MtprotoClient::invoke_all_on(std::int32_t dc, Queries queries, BatchDone done) {
  {
    std::lock_guard lock(jobs_mutex_);
    if (!closed_) {
      jobs_.push_back({std::move(queries), std::move(done), dc});
      if (draining_) return;
      draining_ = true;
      asio::co_spawn(io_, drain(), asio::detached);
      return;
    }
  }
  done(fail(kClosed));
}

std::optional<MtprotoClient::Job> MtprotoClient::next_job() {
  std::lock_guard lock(jobs_mutex_);
  if (jobs_.empty()) {
    draining_ = false;
    return std::nullopt;
  }
  Job job = std::move(jobs_.front());
  jobs_.pop_front();
  return job;
}

asio::awaitable<void> MtprotoClient::drain() {
  while (auto next = next_job()) {
    Job job = std::move(*next);
    current_ = job.done;
    std::optional<Outcome<Queries>> outcome;
    try {
      Queries answers = co_await with_policy(std::move(job.queries), job.dc);
      outcome.emplace(std::move(answers));
    } catch (const std::exception& error) {
      outcome.emplace(fail(error.what()));
    }
    current_ = nullptr;
    job.done(std::move(*outcome));
  }
}

void MtprotoClient::drop_connection(std::int32_t dc) {
  auto& connection = dc == 0 ? home_ : others_[dc];
  if (connection) connection->close();
  connection.reset();
}

asio::awaitable<MtprotoClient::Queries> MtprotoClient::with_policy(Queries queries, std::int32_t dc) {
  if (dc == store_->get_home_dc()) dc = 0;
  bool flood_waited = false, io_retried = false;
  for (int migrations = 0;;) {
    std::chrono::milliseconds pause{0};
    try {
      // Two statements: GCC 12 miscompiles a co_await inside a conditional expression.
      if (dc != 0) {
        Queries answers = co_await on_other(dc, queries);
        co_return answers;
      }
      Queries answers = co_await on_home(queries);
      co_return answers;
    } catch (const RpcError& error) {
      if (const auto home = migrate_target(error.message); home && error.code == 303 && migrations < kMaxMigrations) {
        ++migrations;
        drop_connection(0);
        (void)store_->set_home_dc(*home);  // saved with the session; the move goes on if the save fails
        continue;
      }
      const auto wait = flood_wait_seconds(error.message);
      if (error.code != 420 || !wait || *wait > limits_.max_flood_wait || flood_waited) throw;
      flood_waited = true;
      pause = limits_.flood_second * *wait;
    } catch (const std::exception&) {
      drop_connection(dc);
      if (io_retried) throw;
      io_retried = true;
      pause = limits_.io_retry;
    }
    co_await sleep_for(pause);  // not inside a handler: a coroutine cannot wait there
  }
}

asio::awaitable<std::unique_ptr<Connection>> MtprotoClient::connect(std::int32_t dc) {
  auto option = store_->get_dc_option(dc);
  if (!option) throw ProtocolError("no address for data centre " + std::to_string(dc));
  auto connection = std::make_unique<Connection>(io_.get_executor(), DcEndpoint{dc, option->ipv4}, servers_.keys,
                                                 limits_.transport, info_);
  connection->on_update = [this](const std::string&) {
    if (updates_) updates_->update();
  };
  const bool had_key = option->auth_key.has_value();
  co_await connection->open(option->auth_key);
  if (!had_key) {
    option->auth_key = connection->auth_key();
    (void)store_->set_dc_option(*option);  // a key that cannot be saved still serves this run
  }
  co_return connection;
}

asio::awaitable<MtprotoClient::Queries> MtprotoClient::on_home(Queries queries) {
  if (!home_) home_ = co_await connect(store_->get_home_dc());
  Queries answers = co_await home_->invoke_all(std::move(queries));
  co_return answers;
}

asio::awaitable<MtprotoClient::Queries> MtprotoClient::on_other(std::int32_t dc, Queries queries) {
  auto& other = others_[dc];
  if (!other) {
    auto connection = co_await connect(dc);
    // Named values only around co_await: GCC 12 destroys a temporary argument twice.
    Queries export_query{tl::encode(tl::auth_exportAuthorization{dc})};
    Queries exported = co_await on_home(std::move(export_query));
    const auto grant =
        std::get<tl::auth_exportedAuthorization>(tl::decode<tl::auth_ExportedAuthorization>(exported.front()).value);
    std::string import_query = tl::encode(tl::auth_importAuthorization{grant.id, grant.bytes});
    std::string imported = co_await connection->invoke(std::move(import_query));
    other = std::move(connection);
  }
  Queries answers = co_await other->invoke_all(std::move(queries));
  co_return answers;
}

}  // namespace scriptor::telegram
