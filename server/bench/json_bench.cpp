// The JSON writer, compact and indented, and the strict reader, in bytes of
// JSON per second on the seed and the large state.

#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "json/reader.h"
#include "json/writer.h"

namespace lumakor::bench {

namespace {

const State& stateFor(const benchmark::State& run) { return run.range(0) == 0 ? seedBenchState() : largeBenchState(); }

void writeJson(benchmark::State& run, bool indented) {
  const State& state = stateFor(run);
  std::string out;
  auto write = [&] {
    out.clear();  // a reused buffer, as the repository keeps one
    if (indented) {
      json::appendIndentedJson(out, state);
    } else {
      json::appendJson(out, state);
    }
  };
  write();  // grows the buffer to its working size
  for (auto _ : run) {
    write();
    benchmark::DoNotOptimize(out.data());
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * out.size()));
}

void BM_JsonWriteCompact(benchmark::State& run) { writeJson(run, false); }
void BM_JsonWriteIndented(benchmark::State& run) { writeJson(run, true); }

// The strict decoder, as request bodies are read: unknown members refused.
void BM_JsonReadStrict(benchmark::State& run) {
  const std::string text = json::toJson(stateFor(run));
  for (auto _ : run) {
    State state;
    json::ReadResult read = json::readFirstValue(text, state, {json::UnknownMembers::refuse});
    if (!read.ok()) run.SkipWithError(read.message.c_str());
    benchmark::DoNotOptimize(state);
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_JsonWriteCompact)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonWriteIndented)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonReadStrict)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace lumakor::bench
