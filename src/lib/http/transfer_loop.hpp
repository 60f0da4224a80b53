#pragma once
// Every HTTP transfer of the process runs on one thread that drives a libcurl multi
// handle: a slow or silent server holds a socket, never a thread of the pool.
#include <curl/curl.h>

#include <functional>

namespace scriptor::http {

// Called once on the transfer thread when the transfer ends; must return quickly.
using TransferDone = std::function<void(CURLcode)>;

// Runs the prepared `easy` handle, which the caller keeps alive (and then frees) until
// `done` has run. Safe to call from any thread.
void run_transfer(CURL* easy, TransferDone done);

void ensure_curl_initialised();

}  // namespace scriptor::http
