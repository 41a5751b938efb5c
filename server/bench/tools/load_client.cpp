// Load for the benchmark rows at the service's limits: slow readers, looping
// writers, a client that alternates a change with the large reads, idle
// kept-alive connections, and probes that time a small request from a new
// connection each, on a fixed schedule throughout, whether or not the ones
// before were answered. Each mode prints one line of "key=value" figures.
//
//   load_client slow-readers PID READERS PATH HOLD_SECONDS
//     READERS slow readers ask for PATH and never read, for HOLD_SECONDS;
//     meanwhile health is probed every 100 ms and the resident memory of the
//     server, process PID, is sampled every 20 ms. Before, one client reads
//     PATH whole, so that what the server prepares once counts as before.
//     prints: rss_before_kib rss_peak_kib growth_kib probe_worst_ms
//             probe_p50_ms probes probe_failures readers answer_bytes
//
//   load_client load SECONDS [--writers N] [--alternate] [--slow-readers N PATH]
//                    [--probe PATH] [--probe-ms MS]
//     For SECONDS: N writers each loop reviews of their own seed event
//     (confirm, dismiss, ...); --alternate adds a client that loops a review,
//     GET /api/v1/bootstrap and GET /api/v1/audit; the slow readers ask for
//     PATH and never read; the probe asks for PATH (health by default) every
//     MS milliseconds (20). Changes under way when the time is up are waited for.
//     prints: probe_p50_ms probe_p99_ms probe_max_ms probes probe_failures
//             changes_sent changes_answered cycles
//
//   load_client idle CONNECTIONS
//     Opens CONNECTIONS connections that each ask for health and then stay
//     open, idle; then times a new client asking for health (5 s at most)
//     and asks for /index.html from another.
//     prints: kept served new_client_ms page_status

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "seed/seed.h"
#include "tools/http_client.h"

namespace {

using lumakor::bench::Clock;
using lumakor::bench::getRequest;
using lumakor::bench::HttpConnection;
using lumakor::bench::millisSince;
using lumakor::bench::postRequest;
using namespace std::chrono_literals;

constexpr int kPort = 8090;
// The receive buffer of a slow reader: the kernel doubles it and keeps the
// window it offers to about that.
constexpr int kSlowReceiveBuffer = 4096;
// How long a probe, a read or a change may take before it counts as failed.
constexpr auto kProbeDeadline = 30s;
constexpr auto kChangeDeadline = 120s;
constexpr auto kConnectDeadline = 10s;
constexpr const char* kHealth = "/api/v1/health";

// Samples of a probe: every attempt's time, failures included.
struct Samples {
  std::vector<double> millis;
  int failures = 0;

  [[nodiscard]] double at(double q) const {
    if (millis.empty()) return 0;
    std::vector<double> sorted = millis;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
  }
};

// probe asks for `path` from a new connection every `interval` until
// `stop`, each on a thread of its own, whether or not the ones before have
// been answered, as clients arriving on their own would: a stall shows in
// every probe that falls due during it. It returns once all are answered.
Samples probe(const std::string& path, std::chrono::milliseconds interval, const std::atomic<bool>& stop) {
  Samples samples;
  std::mutex mutex;
  std::vector<std::thread> probes;
  for (auto due = Clock::now(); !stop; due += interval) {
    std::this_thread::sleep_until(due);
    probes.emplace_back([&] {
      auto start = Clock::now();
      auto deadline = start + kProbeDeadline;
      HttpConnection connection;
      std::optional<lumakor::bench::Answer> answer;
      if (connection.open(kPort, deadline)) answer = connection.exchange(getRequest(kPort, path), deadline);
      double millis = millisSince(start);
      std::lock_guard lock(mutex);
      samples.millis.push_back(millis);
      if (!answer || answer->status != 200) ++samples.failures;
    });
  }
  for (std::thread& thread : probes) thread.join();
  return samples;
}

// residentKib reads VmRSS of process `pid`, in KiB; 0 when it is gone.
long residentKib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// openSlowReaders opens `count` slow readers of `path`: each has sent its
// request and will never read the answer.
std::vector<HttpConnection> openSlowReaders(int count, const std::string& path) {
  std::vector<HttpConnection> readers;
  for (int i = 0; i < count; ++i) {
    HttpConnection reader;
    auto deadline = Clock::now() + kConnectDeadline;
    if (reader.open(kPort, deadline, kSlowReceiveBuffer) && reader.send(getRequest(kPort, path), deadline)) {
      readers.push_back(std::move(reader));
    }
  }
  return readers;
}

int slowReaders(int pid, int count, const std::string& path, int holdSeconds) {
  // Read the answer once whole: what the server prepares once is not the readers' cost.
  HttpConnection first;
  auto deadline = Clock::now() + kProbeDeadline;
  std::optional<lumakor::bench::Answer> whole;
  if (first.open(kPort, deadline)) whole = first.exchange(getRequest(kPort, path), deadline);
  first.close();
  if (!whole || whole->status != 200) {
    std::fprintf(stderr, "GET %s failed\n", path.c_str());
    return 1;
  }
  std::this_thread::sleep_for(1s);
  const long before = residentKib(pid);

  std::atomic<bool> stop{false};
  std::atomic<long> peak{before};
  std::thread sampler([&] {
    while (!stop) {
      peak = std::max(peak.load(), residentKib(pid));
      std::this_thread::sleep_for(20ms);
    }
  });
  Samples health;
  std::thread prober([&] { health = probe(kHealth, 100ms, stop); });

  std::vector<HttpConnection> readers = openSlowReaders(count, path);
  std::this_thread::sleep_for(std::chrono::seconds(holdSeconds));
  stop = true;
  prober.join();
  sampler.join();
  const std::size_t opened = readers.size();
  readers.clear();

  std::printf(
      "rss_before_kib=%ld rss_peak_kib=%ld growth_kib=%ld probe_worst_ms=%.1f probe_p50_ms=%.1f probes=%zu "
      "probe_failures=%d readers=%zu answer_bytes=%zu\n",
      before, peak.load(), peak.load() - before, health.at(1), health.at(0.5), health.millis.size(), health.failures,
      opened, whole->bodyBytes);
  return 0;
}

// Counts of the changes made under load.
struct Changes {
  std::atomic<long> sent{0};
  std::atomic<long> answered{0};
  std::atomic<long> cycles{0};
};

std::string reviewBody(bool confirm) { return confirm ? R"({"decision":"confirm"})" : R"({"decision":"dismiss"})"; }

// writer loops reviews of `eventId` until `stop`; with `alternate`, each
// review is followed by a bootstrap and an audit read whole.
void writer(const std::string& eventId, bool alternate, const std::atomic<bool>& stop, Changes& changes) {
  HttpConnection connection;
  const std::string path = "/api/v1/events/" + eventId + "/review";
  bool confirm = true;
  while (!stop) {
    if (!connection.isOpen() && !connection.open(kPort, Clock::now() + kConnectDeadline)) {
      std::this_thread::sleep_for(100ms);
      continue;
    }
    ++changes.sent;
    auto answer = connection.exchange(postRequest(kPort, path, reviewBody(confirm)), Clock::now() + kChangeDeadline);
    confirm = !confirm;
    if (!answer) {
      connection.close();
      continue;
    }
    if (answer->status == 200) ++changes.answered;
    if (!alternate) continue;
    for (const char* read : {"/api/v1/bootstrap", "/api/v1/audit"}) {
      if (!connection.exchange(getRequest(kPort, read), Clock::now() + kChangeDeadline)) connection.close();
      if (!connection.isOpen()) break;
    }
    ++changes.cycles;
  }
}

int load(int argc, char** argv) {
  const int seconds = std::atoi(argv[2]);
  int writers = 0;
  bool alternate = false;
  int slowCount = 0;
  std::string slowPath;
  std::string probePath = kHealth;
  int probeMillis = 20;
  for (int i = 3; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--writers" && i + 1 < argc) {
      writers = std::atoi(argv[++i]);
    } else if (option == "--alternate") {
      alternate = true;
    } else if (option == "--slow-readers" && i + 2 < argc) {
      slowCount = std::atoi(argv[++i]);
      slowPath = argv[++i];
    } else if (option == "--probe" && i + 1 < argc) {
      probePath = argv[++i];
    } else if (option == "--probe-ms" && i + 1 < argc) {
      probeMillis = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  // Each writer reviews an event of its own; the events are the seed's,
  // which every benchmark state keeps.
  const lumakor::State seed = lumakor::seedState();
  const int clients = writers + (alternate ? 1 : 0);
  if (static_cast<std::size_t>(clients) > seed.events.size()) return 2;

  std::vector<HttpConnection> readers = openSlowReaders(slowCount, slowPath);
  std::atomic<bool> stop{false};
  Changes changes;
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    bool alternating = alternate && i == writers;
    std::string eventId = seed.events[static_cast<std::size_t>(i)].id;
    threads.emplace_back([&, alternating, eventId] { writer(eventId, alternating, stop, changes); });
  }
  Samples samples;
  std::atomic<bool> stopProbe{false};
  std::thread prober([&] { samples = probe(probePath, std::chrono::milliseconds(probeMillis), stopProbe); });
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  stopProbe = true;
  prober.join();
  stop = true;
  for (std::thread& thread : threads) thread.join();

  std::printf(
      "probe_p50_ms=%.2f probe_p99_ms=%.2f probe_max_ms=%.2f probes=%zu probe_failures=%d changes_sent=%ld "
      "changes_answered=%ld cycles=%ld slow_readers=%zu\n",
      samples.at(0.5), samples.at(0.99), samples.at(1), samples.millis.size(), samples.failures, changes.sent.load(),
      changes.answered.load(), changes.cycles.load(), readers.size());
  return 0;
}

int idle(int connections) {
  // The client needs a descriptor per connection.
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);

  std::vector<HttpConnection> kept(static_cast<std::size_t>(connections));
  for (HttpConnection& connection : kept) {
    auto deadline = Clock::now() + 2s;
    if (connection.open(kPort, deadline)) connection.send(getRequest(kPort, kHealth), deadline);
  }
  // Answers come in parallel: one deadline for all, and an answer already
  // received is read even after it.
  int answered = 0;
  auto deadline = Clock::now() + 5s;
  for (HttpConnection& connection : kept) {
    if (!connection.isOpen()) continue;
    auto answer = connection.read(deadline);
    if (answer && answer->status == 200) ++answered;
  }

  auto start = Clock::now();
  HttpConnection client;
  std::optional<lumakor::bench::Answer> answer;
  if (client.open(kPort, start + 5s)) answer = client.exchange(getRequest(kPort, kHealth), start + 5s);
  const double newClientMillis = millisSince(start);
  const bool served = answer && answer->status == 200;

  HttpConnection pageClient;
  std::optional<lumakor::bench::Answer> page;
  auto pageDeadline = Clock::now() + 5s;
  if (pageClient.open(kPort, pageDeadline)) page = pageClient.exchange(getRequest(kPort, "/index.html"), pageDeadline);

  std::printf("kept=%d served=%s new_client_ms=%.1f page_status=%d\n", answered, served ? "yes" : "no", newClientMillis,
              page ? page->status : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "slow-readers" && argc == 6) {
    return slowReaders(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], std::atoi(argv[5]));
  }
  if (mode == "load" && argc >= 3) return load(argc, argv);
  if (mode == "idle" && argc == 3) return idle(std::atoi(argv[2]));
  std::fprintf(stderr,
               "usage: %s slow-readers PID READERS PATH HOLD_SECONDS\n"
               "       %s load SECONDS [--writers N] [--alternate] [--slow-readers N PATH] [--probe PATH] "
               "[--probe-ms MS]\n"
               "       %s idle CONNECTIONS\n",
               argv[0], argv[0], argv[0]);
  return 2;
}
