#pragma once
// The asynchronous run time: one pool of worker threads for the commands that wait
// on the network, on sockets or on the messaging client.
#include <functional>

namespace asio {
class thread_pool;
}

namespace scriptor {

// Started on first use; lives until the process ends.
asio::thread_pool& runtime();

// Runs `task` on a worker thread; returns at once.
void spawn(std::function<void()> task);

}  // namespace scriptor
