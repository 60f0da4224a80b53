#pragma once
// The median time of repeated runs, the one measure the native benchmarks take.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// Median of `rounds` runs, in milliseconds.
inline double median_ms(int rounds, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}
