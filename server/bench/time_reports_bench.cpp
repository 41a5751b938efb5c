// RFC 3339 parsing, the two reports of the dashboard on the seed, and
// taking a repository snapshot.

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "bench_files.h"
#include "domain/attendance.h"
#include "domain/traffic.h"
#include "fixtures/large_state.h"
#include "repository/repository.h"
#include "time/demo_time.h"
#include "time/rfc3339.h"

namespace lumakor::bench {

namespace {

// Cycles through four forms: a positive offset, Z, nine fraction digits, and a half-second
// fraction with a negative half-hour offset.
void BM_Rfc3339Parse(benchmark::State& run) {
  static constexpr std::array<std::string_view, 4> kTimes{"2026-10-24T14:32:00+10:00", "2026-10-24T04:32:00Z",
                                                          "2026-10-24T04:32:00.123456789Z",
                                                          "2026-10-23T23:59:59.5-03:30"};
  // i % 4 picks the input, so iteration 5 parses index 1.
  std::size_t i = 0;
  for (auto _ : run) {
    auto parsed = parseRfc3339(kTimes[i++ % kTimes.size()]);
    benchmark::DoNotOptimize(parsed);
  }
}

// The report works on the cached seed state and the fixed demo day, so every iteration gets
// identical input.
void BM_TrafficSeed(benchmark::State& run) {
  const State& state = seedBenchState();
  for (auto _ : run) benchmark::DoNotOptimize(trafficFor(state, kDemoDay));
}

void BM_AttendanceSeed(benchmark::State& run) {
  const State& state = seedBenchState();
  for (auto _ : run) benchmark::DoNotOptimize(attendanceFor(state, kDemoDay));
}

void BM_Snapshot(benchmark::State& run) {
  // Arg 0 selects the seed repository and 1 the large one; each is opened once and shared with the
  // other benchmarks.
  Repository& repo = run.range(0) == 0 ? seedRepository() : largeRepository();
  for (auto _ : run) benchmark::DoNotOptimize(repo.snapshot());
}

}  // namespace

BENCHMARK(BM_Rfc3339Parse);
BENCHMARK(BM_TrafficSeed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttendanceSeed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snapshot)->ArgName("large")->Arg(0)->Arg(1);

}  // namespace lumakor::bench
