#include "lib/runtime.hpp"

#include <algorithm>
#include <thread>

#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/thread_pool.hpp>

namespace scriptor {

asio::thread_pool& runtime() {
  // Never destroyed: an exit must not wait for a request that is still in flight.
  static auto* pool = new asio::thread_pool(std::max(2u, std::thread::hardware_concurrency()));
  return *pool;
}

void spawn(std::function<void()> task) { asio::post(runtime(), std::move(task)); }

void spawn_in_order(std::function<void()> task) {
  static auto* queue = new asio::strand<asio::thread_pool::executor_type>(asio::make_strand(runtime()));
  asio::post(*queue, std::move(task));
}

}  // namespace scriptor
