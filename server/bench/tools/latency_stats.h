#pragma once

// The figures the latency programs print: median and 99th percentile of a
// set of samples, as one "name median_us=… p99_us=…" line.

#include <algorithm>
#include <cstdio>
#include <vector>

namespace lumakor::bench {

inline void printLatency(const char* name, std::vector<double> micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))]; };
  std::printf("%s median_us=%.0f p99_us=%.0f samples=%zu\n", name, at(0.5), at(0.99), micros.size());
}

}  // namespace lumakor::bench
