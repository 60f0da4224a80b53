#include "transfer_loop.hpp"

#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace scriptor::http {
namespace {

// The longest wait between two looks at the transfers; libcurl shortens it whenever one
// of its own timers (time-outs, stall checks) is due sooner.
constexpr int kLongestPollMs = 1000;

class TransferLoop {
 public:
  TransferLoop() : multi_(curl_multi_init()) {
    std::thread([this] { run(); }).detach();
  }

  void add(CURL* easy, TransferDone done) {
    {
      std::lock_guard lock(mutex_);
      incoming_.emplace_back(easy, std::move(done));
    }
    curl_multi_wakeup(multi_);
  }

 private:
  void run() {
    for (;;) {
      take_incoming();
      int running = 0;
      curl_multi_perform(multi_, &running);
      finish_ended();
      curl_multi_poll(multi_, nullptr, 0, kLongestPollMs, nullptr);
    }
  }

  void take_incoming() {
    std::vector<std::pair<CURL*, TransferDone>> taken;
    {
      std::lock_guard lock(mutex_);
      taken.swap(incoming_);
    }
    for (auto& [easy, done] : taken) {
      if (curl_multi_add_handle(multi_, easy) == CURLM_OK) {
        active_.emplace(easy, std::move(done));
      } else {
        end(done, CURLE_OUT_OF_MEMORY);
      }
    }
  }

  void finish_ended() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      CURLcode code = message->data.result;
      curl_multi_remove_handle(multi_, easy);
      auto found = active_.find(easy);
      if (found == active_.end()) continue;
      TransferDone done = std::move(found->second);
      active_.erase(found);
      end(done, code);
    }
  }

  // A callback that throws must not end the thread every transfer depends on.
  static void end(const TransferDone& done, CURLcode code) {
    try {
      done(code);
    } catch (...) {
    }
  }

  CURLM* multi_;
  std::mutex mutex_;
  std::vector<std::pair<CURL*, TransferDone>> incoming_;
  std::unordered_map<CURL*, TransferDone> active_;  // touched on the loop's thread only
};

TransferLoop& transfer_loop() {
  // Never destroyed: an exit must not wait for a transfer that is still in flight.
  static auto* loop = (ensure_curl_initialised(), new TransferLoop());
  return *loop;
}

}  // namespace

void ensure_curl_initialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void run_transfer(CURL* easy, TransferDone done) { transfer_loop().add(easy, std::move(done)); }

}  // namespace scriptor::http
