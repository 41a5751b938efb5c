// The server at its limits, against the real binary: slow readers of a large
// answer, the descriptor limit, and stop signals under load.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo_process.h"
#include "json/writer.h"
#include "model/state.h"
#include "repository/repository.h"
#include "seed/seed.h"

namespace lumakor::e2e {
namespace {

// statusField returns the number of a "Name:  123 kB" line of /proc/PID/status.
long statusField(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

// A state whose audit answer runs to about 8 MiB.
std::vector<std::string> withLargeAudit(const testing::TempDir& dir) {
  State state = seedState();
  const std::string before(4000, 'x');
  for (int i = 0; i < 2000; ++i) state.audit.push_back(Repository::audit("test.large", "local-demo", before, ""));
  std::filesystem::create_directories(dir.file("state"));
  testing::writeFile(dir.file("state/demo-state.json"), json::toIndentedJson(state));
  return optionsIn(dir);
}

// Clients that ask for a large answer and never read it cost the server a
// socket's buffer each, not a copy of the answer, and nobody else waits.
TEST(Limits, SlowReadersOfALargeAnswerHoldNoCopyOfIt) {
  testing::TempDir dir;
  DemoProcess server(withLargeAudit(dir));
  ASSERT_TRUE(serving(server)) << server.log();
  // Prepared once, before the measure starts.
  const std::string whole = get("/api/v1/audit");
  ASSERT_EQ(statusOf(whole), 200);
  ASSERT_GT(whole.size(), std::size_t{7} << 20);
  const long before = statusField(server.pid(), "VmRSS");

  constexpr int kReaders = 40;
  constexpr int kSmallReceiveBuffer = 4096;
  std::vector<std::unique_ptr<Client>> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.push_back(std::make_unique<Client>(kSmallReceiveBuffer));
    ASSERT_TRUE(readers.back()->send(requestText("GET", "/api/v1/audit")));
  }
  Clock::duration slowestHealth{};
  long most = before;
  for (int i = 0; i < 20; ++i) {
    Clock::time_point asked = Clock::now();
    EXPECT_EQ(statusOf(get("/api/v1/health")), 200);
    slowestHealth = std::max(slowestHealth, Clock::now() - asked);
    most = std::max(most, statusField(server.pid(), "VmRSS"));
    std::this_thread::sleep_for(50ms);
  }
  const long grownMiB = (most - before) / 1024;
  std::printf("  %d slow readers of a %zu MiB answer: resident memory grew by %ld MiB, slowest health %lld ms\n",
              kReaders, whole.size() >> 20, grownMiB,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(slowestHealth).count()));
  // A copy per reader would be about 300 MiB; the goal itself is measured by the benchmarks.
  EXPECT_LT(grownMiB, 100);
  EXPECT_LT(slowestHealth, 1s);
}

// The soft descriptor limit is raised to the hard one at start, so that a
// low default does not turn clients away.
TEST(Limits, TheSoftDescriptorLimitIsRaisedToTheHardOne) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max <= 256) GTEST_SKIP() << "the hard limit leaves nothing to raise";
  rlimit low = saved;
  low.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  testing::TempDir dir;
  DemoProcess server(optionsIn(dir));  // inherits the low soft limit
  ::setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_TRUE(serving(server)) << server.log();

  std::ifstream limits("/proc/" + std::to_string(server.pid()) + "/limits");
  std::string line;
  while (std::getline(limits, line) && !line.starts_with("Max open files")) {
  }
  std::istringstream fields(line.substr(std::string("Max open files").size()));
  std::string soft, hard;
  fields >> soft >> hard;
  EXPECT_EQ(soft, hard) << line;
  EXPECT_EQ(soft, std::to_string(saved.rlim_max)) << line;
}

// A stop signal at any moment of a busy run ends the process gracefully
// and in time: nothing it does while stopping touches what is gone (the
// sanitizer build runs this too).
TEST(Limits, StopSignalsUnderLoadEndTheProcessCleanlyEveryTime) {
  const int rounds = std::getenv("LUMAKOR_STOP_ROUNDS") ? std::atoi(std::getenv("LUMAKOR_STOP_ROUNDS")) : 6;
  for (int round = 0; round < rounds; ++round) {
    testing::TempDir dir;
    DemoProcess server(optionsIn(dir));
    ASSERT_TRUE(serving(server)) << server.log();
    std::atomic<bool> stop = false;
    std::vector<std::thread> clients;
    const std::string requests[] = {
        requestText("GET", "/api/v1/bootstrap"),
        requestText("GET", "/api/v1/audit"),
        requestText("POST", "/api/v1/people", R"({"name":"Ночной","role":"","department":"QA"})"),
        requestText("POST", "/api/v1/events/event-exit-3/review", R"({"decision":"confirm"})"),
    };
    for (const std::string& request : requests) {
      clients.emplace_back([&, request] {
        while (!stop) {
          Client client(0, 0s);  // once the listener has closed, no more tries
          if (!client.connected() || !client.send(request) || statusOf(client.readAnswer(2s)) == 0) return;
        }
      });
    }
    // A different moment each round, from just after the start to well into the load.
    std::this_thread::sleep_for(std::chrono::milliseconds(30 + 90 * round));
    Clock::time_point signalled = Clock::now();
    server.signal(round % 2 == 0 ? SIGTERM : SIGINT);
    std::optional<int> status = server.waitForExit();
    Clock::duration stopping = Clock::now() - signalled;
    stop = true;
    for (auto& client : clients) client.join();
    EXPECT_EQ(status, 0) << "round " << round << ":\n" << server.log();
    EXPECT_LT(stopping, 5s) << "round " << round;
    EXPECT_EQ(server.log().find("Sanitizer"), std::string::npos) << server.log();
    EXPECT_EQ(server.log().find("runtime error"), std::string::npos) << server.log();
  }
}

}  // namespace
}  // namespace lumakor::e2e
