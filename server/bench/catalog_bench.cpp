// The reference catalog at its size limit (a 64 MiB fictional file): loading
// it, beside the time simdjson needs only to parse the same bytes, and the
// query route over it without a filter and with the worst filter of each
// kind; and the free text on a catalog of one 40 MiB model name.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "api/application.h"
#include "bench_files.h"
#include "catalog/catalog.h"
#include "catalog/catalog_index.h"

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

// figure writes one measured figure as "name=value". Figures go in the label,
// not in user counters: the CSV output wants every run to have the same
// counters.
std::string figure(std::string_view name, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return std::string(name) + "=" + text;
}

void BM_CatalogLoad(benchmark::State& run) {
  const std::size_t bytes = catalogBytes().size();
  for (auto _ : run) {
    auto loaded = loadCameraCatalog(catalogFilePath());
    if (!loaded.ok()) run.SkipWithError(loaded.error().message().c_str());
    benchmark::DoNotOptimize(loaded);
    // The server frees its catalog only when it exits: freeing is no part
    // of a load.
    run.PauseTiming();
    if (loaded.ok() && loaded.value()->index) {
      run.SetLabel(figure("index_mib", static_cast<double>(loaded.value()->index->memoryBytes()) / (1 << 20)));
    }
    loaded = Error::other("freed");
    // Hands the freed memory back, so that the next load starts from a heap
    // like that of a server just started, not one full of freed pieces for
    // the allocator to sort through.
    ::malloc_trim(0);
    run.ResumeTiming();
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * bytes));
}

// KeepNothing is a tokenizer handler that looks at nothing and keeps
// nothing, with the tokenizer's options of the loader.
struct KeepNothing {
  static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
  using ErrorCode = boost::system::error_code;
  using Text = boost::json::string_view;
  bool on_document_begin(ErrorCode&) { return true; }
  bool on_document_end(ErrorCode&) { return true; }
  bool on_object_begin(ErrorCode&) { return true; }
  bool on_object_end(std::size_t, ErrorCode&) { return true; }
  bool on_array_begin(ErrorCode&) { return true; }
  bool on_array_end(std::size_t, ErrorCode&) { return true; }
  bool on_key_part(Text, std::size_t, ErrorCode&) { return true; }
  bool on_key(Text, std::size_t, ErrorCode&) { return true; }
  bool on_string_part(Text, std::size_t, ErrorCode&) { return true; }
  bool on_string(Text, std::size_t, ErrorCode&) { return true; }
  bool on_number_part(Text, ErrorCode&) { return true; }
  bool on_int64(std::int64_t, Text, ErrorCode&) { return true; }
  bool on_uint64(std::uint64_t, Text, ErrorCode&) { return true; }
  bool on_double(double, Text, ErrorCode&) { return true; }
  bool on_bool(bool, ErrorCode&) { return true; }
  bool on_null(ErrorCode&) { return true; }
  bool on_comment_part(Text, ErrorCode&) { return true; }
  bool on_comment(Text, ErrorCode&) { return true; }
};

// Boost.JSON's tokenizer alone over the same bytes, already in memory, with
// nothing bound: what the loader spends before it stores anything.
void BM_CatalogTokenizeOnly(benchmark::State& run) {
  const std::string text = catalogBytes();
  boost::json::parse_options options;
  options.allow_invalid_utf8 = true;
  options.max_depth = 10000;
  for (auto _ : run) {
    boost::json::basic_parser<KeepNothing> parser(options);
    boost::system::error_code error;
    parser.write_some(false, text.data(), text.size(), error);
    if (error) run.SkipWithError(error.message().c_str());
    benchmark::DoNotOptimize(parser.done());
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * text.size()));
}
BENCHMARK(BM_CatalogTokenizeOnly)->Unit(benchmark::kMillisecond);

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

// threadCpuMs is the processor time of the calling thread, in milliseconds.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// percentile99 returns the 99th percentile of `samples`, reordering them.
double percentile99(std::vector<double>& samples) {
  const std::size_t at = std::min(samples.size() - 1, samples.size() * 99 / 100);
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
  return samples[at];
}

// queryCatalog times the query route of `catalog` on `target`. Besides the
// mean, it reports the 99th percentile of the single requests as p99_ms,
// which the goal table is set on, and that of their processor time as
// p99_cpu_ms, which a busy machine disturbs less.
void queryCatalog(benchmark::State& run, std::shared_ptr<const CameraCatalog> catalog, const std::string& target) {
  const application app(seedRepository(), "", std::move(catalog));
  http::Request request;
  request.method = "GET";
  request.target = target;
  request.headers.add("Host", "127.0.0.1:8090");
  std::vector<double> times;
  std::vector<double> cpuTimes;
  for (auto _ : run) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs();
    http::Response response = app.deviceCatalog(request);
    benchmark::DoNotOptimize(response.body.data());
    cpuTimes.push_back(threadCpuMs() - cpuStart);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (response.status != 200) run.SkipWithError("the catalog query failed");
  }
  if (times.empty()) return;
  run.SetLabel(figure("p99_ms", percentile99(times)) + " " + figure("p99_cpu_ms", percentile99(cpuTimes)));
}

// catalogQuery times the query route of the 64 MiB fictional catalog.
void catalogQuery(benchmark::State& run, const char* target) {
  static const std::shared_ptr<const CameraCatalog> catalog = loadCameraCatalog(catalogFilePath()).value();
  queryCatalog(run, catalog, target);
}

void BM_CatalogQueryAll(benchmark::State& run) { catalogQuery(run, "/api/v1/device-catalog"); }
void BM_CatalogQueryText(benchmark::State& run) { catalogQuery(run, "/api/v1/device-catalog?q=cor-1"); }

// The worst filter of each kind on the fictional catalog: a codec every
// model but a few lists, in another letter case than the catalog's; a text
// no model has, so every key is searched to its end, and one in a fifth of
// the keys, so the search stops and starts again often; one brand of the 96;
// the commonest device type; the commonest ONVIF claim; and all of them at
// once with a page deep in the matches.
void BM_CatalogQueryCodec(benchmark::State& run) { catalogQuery(run, "/api/v1/device-catalog?codec=h.264"); }
void BM_CatalogQueryTextNone(benchmark::State& run) { catalogQuery(run, "/api/v1/device-catalog?q=axis%20p"); }
void BM_CatalogQueryTextMost(benchmark::State& run) { catalogQuery(run, "/api/v1/device-catalog?q=ome"); }
void BM_CatalogQueryBrand(benchmark::State& run) { catalogQuery(run, "/api/v1/device-catalog?brand=Nightsight"); }
void BM_CatalogQueryDeviceType(benchmark::State& run) {
  catalogQuery(run, "/api/v1/device-catalog?deviceType=Dome%20camera");
}
void BM_CatalogQueryOnvif(benchmark::State& run) { catalogQuery(run, "/api/v1/device-catalog?onvif=unknown"); }
void BM_CatalogQueryCombined(benchmark::State& run) {
  catalogQuery(run,
               "/api/v1/device-catalog?codec=H.265&deviceType=PTZ%20camera&onvif=no&q=-1&brand=Nightwerk&offset=40");
}

// longNameCatalog is the catalog at its worst for the free text: one model
// named with 40 MiB of one letter, beside sixteen of another brand. A search
// that goes back over the text after each partial match takes a pass over
// the name per letter of a query of that letter with another at its end.
std::shared_ptr<const CameraCatalog> longNameCatalog() {
  std::string text = R"({"schemaVersion":1,"source":{"name":"Long name"},"models":[)";
  auto addModel = [&text](int number, std::string_view brand, std::string_view name) {
    const std::string id = std::to_string(number);
    if (number > 0) text += ',';
    text.append(R"({"id":"m)").append(id).append(R"(","brand":")").append(brand);
    text.append(R"(","model":")").append(name).append(R"(","sourceUrl":"https://www.luxriot.com/device/m)");
    text.append(id).append(R"(","lifecycle":"unknown"})");
  };
  addModel(0, "A", std::string(std::size_t{40} << 20, 'a'));
  for (int i = 1; i <= 16; ++i) addModel(i, "B", std::string("b").append(std::to_string(i)));
  text += "]}";
  auto catalog = readCameraCatalog(text);
  return catalog.ok() ? catalog.value() : nullptr;
}

// The queries of the long name: a text of all keys at once, and a brand's
// key alone.
void longNameQuery(benchmark::State& run, const std::string& target) {
  static const std::shared_ptr<const CameraCatalog> catalog = longNameCatalog();
  if (catalog == nullptr) {
    run.SkipWithError("the long-name catalog was refused");
    return;
  }
  queryCatalog(run, catalog, target);
}
void BM_CatalogQueryLongNameText(benchmark::State& run) {
  longNameQuery(run, "/api/v1/device-catalog?q=" + std::string(511, 'a') + "b");
}
void BM_CatalogQueryLongNameBrand(benchmark::State& run) {
  longNameQuery(run, "/api/v1/device-catalog?brand=A&q=" + std::string(300, 'a') + "b");
}

}  // namespace

BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryCodec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryTextNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryTextMost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryBrand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryDeviceType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryOnvif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryCombined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryLongNameText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogQueryLongNameBrand)->Unit(benchmark::kMillisecond);

}  // namespace lumakor::bench
