#pragma once
// The asynchronous run time: one pool of worker threads for the work of asynchronous
// commands, and one queue in it for the writes that must not hold the main loop. HTTP
// transfers wait on their own thread (lib/http/transfer_loop) and come back here only to
// hand over their results.
#include <functional>

namespace asio {
class thread_pool;
}

namespace scriptor {

// Started on first use; lives until the process ends.
asio::thread_pool& runtime();

// Runs `task` on a worker thread; returns at once.
void spawn(std::function<void()> task);

// Runs `task` on a worker thread after every task queued here before it has ended, so
// writes to one file land in the order they were asked for; returns at once.
void spawn_in_order(std::function<void()> task);

}  // namespace scriptor
