// The reference catalog at its size limit (a 64 MiB fictional file): loading
// it, beside the time simdjson needs only to parse the same bytes, and the
// query route over it without a filter and with a free-text filter.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "bench_files.h"
#include "catalog/catalog.h"
#include "http/application.h"

#ifdef LUMAKOR_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace lumakor::bench {

namespace {

std::string catalogBytes() {
  std::ifstream in(catalogFilePath(), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void BM_CatalogLoad(benchmark::State& run) {
  const std::size_t bytes = catalogBytes().size();
  for (auto _ : run) {
    auto loaded = loadCameraCatalog(catalogFilePath());
    if (!loaded.ok()) run.SkipWithError(loaded.error().message().c_str());
    benchmark::DoNotOptimize(loaded);
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * bytes));
}

#ifdef LUMAKOR_HAVE_SIMDJSON
// simdjson's DOM parse of the same bytes, already in memory and padded: the
// least any loader has to spend.
void BM_CatalogSimdjsonParse(benchmark::State& run) {
  const simdjson::padded_string text(catalogBytes());
  simdjson::dom::parser parser;
  simdjson::dom::element warmup;
  if (parser.parse(text).get(warmup) != simdjson::SUCCESS) run.SkipWithError("simdjson refused the catalog");
  for (auto _ : run) {
    simdjson::dom::element document;
    if (parser.parse(text).get(document) != simdjson::SUCCESS) run.SkipWithError("simdjson refused the catalog");
    benchmark::DoNotOptimize(document);
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * text.size()));
}
BENCHMARK(BM_CatalogSimdjsonParse)->Unit(benchmark::kMillisecond);
#endif

void catalogQuery(benchmark::State& run, const char* target) {
  static const std::shared_ptr<const CameraCatalog> catalog = loadCameraCatalog(catalogFilePath()).value();
  const application app(seedRepository(), "", catalog);
  http::Request request;
  request.method = "GET";
  request.target = target;
  request.headers.add("Host", "127.0.0.1:8090");
  for (auto _ : run) {
    http::Response response = app.deviceCatalog(request);
    if (response.status != 200) run.SkipWithError("the catalog query failed");
    benchmark::DoNotOptimize(response.body.data());
  }
}

void BM_CatalogQueryAll(benchmark::State& run) { catalogQuery(run, "/api/v1/device-catalog"); }
void BM_CatalogQueryText(benchmark::State& run) { catalogQuery(run, "/api/v1/device-catalog?q=cor-1"); }

}  // namespace

BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryText)->Unit(benchmark::kMillisecond);

}  // namespace lumakor::bench
