// Connections that misbehave, against the real binary: many slow or idle
// ones at once, bodies over the limit, pipelined and malformed requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "demo_process.h"

namespace lumakor::e2e {
namespace {

using Millis = std::chrono::milliseconds;

// The server's fixed limits that these tests observe from outside.
constexpr auto kHeaderTimeout = 5s;
constexpr auto kRequestTimeout = 10s;
constexpr auto kWriteTimeout = 15s;
constexpr auto kIdleTimeout = 45s;
// A deadline is enforced within about a second of its time; a loaded
// machine gets some more.
constexpr auto kDeadlineSlack = 2s;
// However many slow clients are connected, a well-behaved one is answered within this.
constexpr auto kAnswerBound = 1s;
// Tests that wait out the longest timeouts run only when this variable is set.
constexpr const char* kLongTestsVariable = "LUMAKOR_LONG_TESTS";

constexpr std::uintmax_t kLargeFileSize = 64 << 20;

long long millis(Clock::duration duration) { return std::chrono::duration_cast<Millis>(duration).count(); }

// largeCatalog is a catalog whose CSV export (about 6 MiB) is far larger
// than the socket buffers hold: fictional models, each with a long check note.
std::string largeCatalog() {
  constexpr int kModels = 2000;
  const std::string note(3000, 'n');
  std::string json = R"({"schemaVersion":1,"retrievedAt":"2026-10-20T09:00:00Z","source":{"name":"Fictional",)"
                     R"("url":"https://www.luxriot.com/device/","scope":"test","totalBrands":1,"completedBrands":1,)"
                     R"("totalModels":2000,"fullSourceCoverage":true,"failedBrands":[]},"models":[)";
  for (int i = 0; i < kModels; ++i) {
    std::string n = std::to_string(i);
    if (i > 0) json += ',';
    json += R"({"id":"m-)" + n + R"(","brand":"Quellwerk","model":"Q )" + n +
            R"(","reportedDeviceType":"Camera","reportedCodecs":"H.264","reportedProtocols":"RTSP",)"
            R"("reportedOnvif":true,"sourceFirmware":"1.0","sourceUrl":"https://www.luxriot.com/device/q-)" +
            n + R"(","checkedAt":"2026-10-18 )" + note +
            R"(","testedInLumaKor":false,"lifecycle":"unknown","sourceKind":"luxriot"})";
  }
  return json + "]}";
}

// One server for all tests of this file.
class Hostile : public ServedSuite<Hostile> {
 public:
  // The run has a web interface with a file and a catalog whose export are
  // far larger than the socket buffers hold.
  static std::vector<std::string> prepare(const testing::TempDir& dir) {
    std::filesystem::create_directory(dir.file("web"));
    testing::writeFile(dir.file("web/index.html"), "<!doctype html><title>lumaKor</title>\n");
    testing::writeFile(dir.file("web/large.bin"), "");
    std::filesystem::resize_file(dir.file("web/large.bin"), kLargeFileSize);
    testing::writeFile(dir.file("catalog.json"), largeCatalog());
    std::vector<std::string> options = optionsIn(dir, "web");
    options[3] = dir.file("catalog.json");
    return options;
  }
};

// A slow client: what it sends, one byte at a time, and when the server closed it.
struct SlowClient {
  enum class Kind { idle, slowHeader, slowBody };
  Kind kind;
  std::unique_ptr<Client> connection = std::make_unique<Client>();
  Clock::time_point opened = Clock::now();
  std::string script;
  std::size_t sent = 0;
  std::optional<Clock::duration> closedAfter;
};

constexpr std::size_t kSlowClients = 200;
constexpr auto kTrickleStep = 2s;  // a slow client sends its next byte this long after the last

std::string slowScript(SlowClient::Kind kind) {
  switch (kind) {
    case SlowClient::Kind::idle: return {};
    case SlowClient::Kind::slowHeader: return requestText("GET", "/api/v1/health");
    case SlowClient::Kind::slowBody: break;
  }
  return "POST /api/v1/people HTTP/1.1\r\nHost: 127.0.0.1:8090\r\nContent-Type: application/json\r\n"
         "Content-Length: 100\r\n\r\n" +
         std::string(100, ' ');
}

// trickle keeps the slow clients going until the server has closed every
// one of them or `giveUp` passes: each sends its next byte every
// kTrickleStep (a slow body sends its whole header block at once).
void trickle(std::vector<SlowClient>& clients, Clock::time_point giveUp) {
  for (SlowClient& client : clients) {
    if (client.kind == SlowClient::Kind::slowBody) {
      client.sent = client.script.find("\r\n\r\n") + 4;
      client.connection->send(std::string_view(client.script).substr(0, client.sent));
    }
  }
  while (Clock::now() < giveUp) {
    std::size_t open = 0;
    for (SlowClient& client : clients) {
      if (client.closedAfter) continue;
      Clock::duration age = Clock::now() - client.opened;
      if (client.connection->closedByServer(0s)) {
        client.closedAfter = age;
        continue;
      }
      ++open;
      std::size_t due =
          client.kind == SlowClient::Kind::slowHeader ? 1 + static_cast<std::size_t>(age / kTrickleStep) : 0;
      if (client.kind == SlowClient::Kind::slowBody) {
        due = client.script.find("\r\n\r\n") + 4 + static_cast<std::size_t>(age / kTrickleStep);
      }
      due = std::min(due, client.script.size() - 1);  // never complete the request
      if (due > client.sent) {
        client.connection->send(std::string_view(client.script).substr(client.sent, due - client.sent));
        client.sent = due;
      }
    }
    if (open == 0) return;
    std::this_thread::sleep_for(50ms);
  }
}

TEST_F(Hostile, SlowAndIdleConnectionsDelayNoOtherClientAndAreClosedByTheirTimeouts) {
  std::vector<SlowClient> slow;
  slow.reserve(kSlowClients);
  for (std::size_t i = 0; i < kSlowClients; ++i) {
    auto kind = static_cast<SlowClient::Kind>(i % 3);
    slow.push_back(SlowClient{.kind = kind, .script = slowScript(kind)});
    ASSERT_TRUE(slow.back().connection->connected());
  }
  Clock::time_point giveUp = Clock::now() + kRequestTimeout + kDeadlineSlack + 1s;
  // Set once the trickler is done with the slow clients: all are closed, or
  // it gave up. Until then their records are the trickler's alone.
  std::atomic<bool> trickled = false;
  std::thread trickler([&] {
    trickle(slow, giveUp);
    trickled = true;
  });

  // A well-behaved client meanwhile: a kept-alive connection for reads and
  // writes, and a new connection for each health check.
  std::vector<Clock::duration> times;
  Client kept;
  for (int round = 0; Clock::now() < giveUp; ++round) {
    auto timed = [&](Client& client, const std::string& request, int status) {
      Clock::time_point start = Clock::now();
      client.send(request);
      std::string answer = client.readAnswer(kPatience);
      times.push_back(Clock::now() - start);
      EXPECT_EQ(statusOf(answer), status) << answer.substr(0, 200);
    };
    Client fresh;
    timed(fresh, requestText("GET", "/api/v1/health"), 200);
    timed(kept, requestText("GET", "/api/v1/bootstrap"), 200);
    if (round % 5 == 0) {
      timed(kept, requestText("POST", "/api/v1/people", R"({"name":"Терпеливый","role":"","department":"QA"})"), 201);
    }
    if (trickled) break;
    std::this_thread::sleep_for(100ms);
  }
  trickler.join();

  std::sort(times.begin(), times.end());
  ASSERT_FALSE(times.empty());
  std::printf("  well-behaved client under %zu slow connections: %zu answers, median %lld ms, slowest %lld ms\n",
              kSlowClients, times.size(), millis(times[times.size() / 2]), millis(times.back()));
  EXPECT_LT(times.back(), kAnswerBound);

  // Idle and slow-header connections are closed by the header timeout,
  // slow bodies by the timeout of the whole request.
  const char* names[] = {"idle", "slow header", "slow body"};
  for (auto kind : {SlowClient::Kind::idle, SlowClient::Kind::slowHeader, SlowClient::Kind::slowBody}) {
    Clock::duration limit = kind == SlowClient::Kind::slowBody ? Clock::duration(kRequestTimeout) : kHeaderTimeout;
    Clock::duration first = Clock::duration::max();
    Clock::duration last = Clock::duration::min();
    for (const SlowClient& client : slow) {
      if (client.kind != kind) continue;
      ASSERT_TRUE(client.closedAfter) << names[static_cast<int>(kind)] << " connection still open";
      first = std::min(first, *client.closedAfter);
      last = std::max(last, *client.closedAfter);
    }
    std::printf("  %s connections closed after %lld to %lld ms\n", names[static_cast<int>(kind)], millis(first),
                millis(last));
    EXPECT_GE(first, limit - 100ms) << names[static_cast<int>(kind)];
    EXPECT_LE(last, limit + kDeadlineSlack) << names[static_cast<int>(kind)];
  }
}

TEST_F(Hostile, DownloadsThatAreNotReadDelayNoOtherClient) {
  // More stalled downloads than the server has workers for its handlers.
  constexpr int kStalled = 16;
  std::vector<std::unique_ptr<Client>> stalled;
  for (int i = 0; i < kStalled; ++i) {
    stalled.push_back(std::make_unique<Client>());
    stalled.back()->send(requestText("GET", "/large.bin"));
  }
  std::this_thread::sleep_for(500ms);  // long enough for their answers to fill the socket buffers

  const struct {
    std::string request;
    int status;
  } cases[] = {
      {requestText("POST", "/api/v1/people", R"({"name":"Терпеливый","role":"","department":"QA"})"), 201},
      {requestText("GET", "/index.html"), 200},
      {requestText("POST", "/api/v1/cameras/site-north-camera-1/motion/simulate",
                   R"({"sample":{"point":{"x":0.5,"y":0.5},"objectClass":"person","confidence":0.9,)"
                   R"("motionPercent":10,"durationMs":1000}})"),
       200},
      {requestText("GET", "/api/v1/health"), 200},
  };
  Client client;
  for (const auto& c : cases) {
    Clock::time_point start = Clock::now();
    client.send(c.request);
    std::string answer = client.readAnswer();
    Clock::duration took = Clock::now() - start;
    EXPECT_EQ(statusOf(answer), c.status) << c.request.substr(0, c.request.find('\r'));
    EXPECT_LT(took, kAnswerBound) << c.request.substr(0, c.request.find('\r'));
  }
}

// threadsOf counts the threads of a process.
std::size_t threadsOf(pid_t pid) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    ++count;
  }
  return count;
}

// cpuTicksOf is the processor time a process has used, in clock ticks.
long long cpuTicksOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 0; i < 13 && fields >> field; ++i) {
    if (i >= 11) ticks += std::stoll(field);  // utime and stime
  }
  return ticks;
}

// dechunked returns the body of an answer in the chunked transfer coding,
// or "?" when its framing is broken or incomplete.
std::string dechunked(const std::string& answer) {
  std::string out;
  std::size_t at = answer.find("\r\n\r\n");
  if (at == std::string::npos) return "?";
  at += 4;
  while (true) {
    std::size_t eol = answer.find("\r\n", at);
    if (eol == std::string::npos) return "?";
    std::size_t size = std::stoul(answer.substr(at, eol - at), nullptr, 16);
    if (size == 0) return answer.compare(eol, 4, "\r\n\r\n") == 0 ? out : "?";
    if (eol + 2 + size + 2 > answer.size()) return "?";
    out.append(answer, eol + 2, size);
    at = eol + 2 + size + 2;
  }
}

TEST_F(Hostile, StalledExportsHoldNoThreadsAndDelayNoChange) {
  const std::string exportRequest =
      "GET /api/v1/device-catalog/export HTTP/1.1\r\nHost: 127.0.0.1:8090\r\nConnection: close\r\n\r\n";
  Client reader;
  reader.send(exportRequest);
  const std::string expected = dechunked(reader.readUntilClosed());
  ASSERT_GT(expected.size(), std::size_t{4} << 20);

  // Clients that ask for the export and stop reading: a receive buffer of a
  // few KiB takes nothing of the answer but its start.
  constexpr int kStalled = 100;
  constexpr int kSmallReceiveBuffer = 4096;
  const pid_t pid = server_->pid();
  std::size_t mostThreads = threadsOf(pid);
  std::vector<std::unique_ptr<Client>> stalled;
  const Clock::time_point asked = Clock::now();
  for (int i = 0; i < kStalled; ++i) {
    stalled.push_back(std::make_unique<Client>(kSmallReceiveBuffer));
    ASSERT_TRUE(stalled.back()->send(exportRequest));
  }
  // The server fills the socket buffers, then has nothing left to do: the
  // downloads have stalled once it stops using the processor.
  constexpr long long kIdleTicks = 2;  // of processor time in a 300 ms sample
  Clock::time_point giveUp = Clock::now() + 10s;
  for (long long before = cpuTicksOf(pid), used = kIdleTicks + 1; used > kIdleTicks && Clock::now() < giveUp;) {
    std::this_thread::sleep_for(300ms);
    mostThreads = std::max(mostThreads, threadsOf(pid));
    long long now = cpuTicksOf(pid);
    used = now - std::exchange(before, now);
  }

  std::vector<Clock::duration> times;
  for (int i = 0; i < 10; ++i) {
    Client client;
    Clock::time_point start = Clock::now();
    client.send(requestText("POST", "/api/v1/people", R"({"name":"Терпеливый","role":"","department":"QA"})"));
    std::string answer = client.readAnswer();
    times.push_back(Clock::now() - start);
    EXPECT_EQ(statusOf(answer), 201) << answer.substr(0, 200);
    mostThreads = std::max(mostThreads, threadsOf(pid));
  }
  std::sort(times.begin(), times.end());
  std::printf("  %d stalled exports: %zu threads at most; a change answered in %lld ms (median), %lld ms (slowest)\n",
              kStalled, mostThreads, millis(times[times.size() / 2]), millis(times.back()));
  EXPECT_LT(mostThreads, std::size_t{16});
  EXPECT_LT(times.back(), kAnswerBound);

  // A stalled client that reads on gets the whole export, byte for byte,
  // unless a slow machine took so long that the write deadline cut it off.
  std::string resumed = dechunked(stalled.front()->readUntilClosed());
  if (resumed != expected) {
    EXPECT_GE(Clock::now() - asked, kWriteTimeout - 500ms) << "the export differs: " << resumed.size() << " bytes";
  }
}

// headerBlock is a GET whose header block, request line and final empty
// line included, is `size` bytes long, made of lines of about 100 bytes.
std::string headerBlock(std::size_t size) {
  std::string block = requestText("GET", "/api/v1/health");
  block.resize(block.size() - 2);  // the final empty line comes last
  for (int i = 0; block.size() + 2 < size; ++i) {
    std::string name = "X-Pad-" + std::to_string(i) + ": ";
    std::size_t room = size - 2 - block.size() - name.size() - 2;
    block += name + std::string(std::min<std::size_t>(room, 90), 'a') + "\r\n";
  }
  return block + "\r\n";
}

TEST_F(Hostile, TheHeaderBlockLimitHoldsWhenTheBlockArrivesInPieces) {
  const struct {
    std::size_t size;
    int status;
  } cases[] = {{16384, 200}, {16385, 431}, {30000, 431}};
  for (const auto& c : cases) {
    std::string block = headerBlock(c.size);
    ASSERT_EQ(block.size(), c.size);
    // Whole lines first, so that the server can take them before the rest comes.
    std::size_t half = block.find("\r\n", c.size / 2) + 2;
    Client client;
    client.send(std::string_view(block).substr(0, half));
    std::this_thread::sleep_for(200ms);
    client.send(std::string_view(block).substr(half));
    std::string answer = client.readAnswer();
    EXPECT_EQ(statusOf(answer), c.status) << c.size << "\n" << answer.substr(0, 200);
  }
}

TEST_F(Hostile, ABodyOverTheLimitIsRefusedWithoutWaitingForTheRest) {
  const std::string head = "POST /api/v1/people HTTP/1.1\r\nHost: 127.0.0.1:8090\r\nContent-Type: application/json\r\n";
  const std::string overLimit(17 * 1024, ' ');
  const std::string cases[] = {
      head + "Content-Length: 100000000\r\n\r\n{\"name\":" + overLimit,
      head + "Transfer-Encoding: chunked\r\n\r\n186a0\r\n{\"name\":" + overLimit,
  };
  for (const std::string& request : cases) {
    Client client;
    client.send(request);
    std::string answer = client.readAnswer(2s);
    EXPECT_EQ(statusOf(answer), 413) << answer;
    EXPECT_EQ(body(answer), "{\"error\":{\"code\":\"body_too_large\",\"message\":\"Request body exceeds 16 KiB\"}}\n");
    EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_TRUE(client.closedByServer());
  }
}

TEST_F(Hostile, BodiesInTransferCodingsOtherThanChunkedAreRefused) {
  const std::string person = R"({"name":"Сжатый","role":"","department":"QA"})";
  char size[16];
  std::snprintf(size, sizeof size, "%zx", person.size());
  const std::string chunked = std::string(size) + "\r\n" + person + "\r\n0\r\n\r\n";
  auto audited = [] {
    std::string entries = body(get("/api/v1/audit"));
    std::size_t count = 0;
    for (std::size_t at = entries.find("\"person.create\""); at != std::string::npos;
         at = entries.find("\"person.create\"", at + 1)) {
      ++count;
    }
    return count;
  };
  const std::size_t before = audited();
  const struct {
    std::string codings;
    std::string body;
  } cases[] = {
      {"gzip, chunked", chunked},
      {"gzip", chunked},
      {"gzip\r\nTransfer-Encoding: chunked", chunked},
      {"gzip\r\nContent-Length: " + std::to_string(person.size()), person},
  };
  for (const auto& c : cases) {
    Client client;
    client.send(
        "POST /api/v1/people HTTP/1.1\r\nHost: 127.0.0.1:8090\r\nContent-Type: application/json\r\n"
        "Transfer-Encoding: " +
        c.codings + "\r\n\r\n" + c.body);
    std::string answer = client.readAnswer();
    EXPECT_EQ(statusOf(answer), 501) << c.codings << "\n" << answer;
    EXPECT_TRUE(client.closedByServer()) << c.codings;
  }
  EXPECT_EQ(audited(), before) << "a person was created";
}

TEST_F(Hostile, Http10ClientsAndEndlessChunkFramingAreAnsweredAsTheyMustBe) {
  const std::string person = R"({"name":"Старый","role":"","department":"QA"})";
  char size[16];
  std::snprintf(size, sizeof size, "%zx", person.size());
  const std::string chunked = std::string(size) + "\r\n" + person + "\r\n0\r\n\r\n";
  auto head = [](std::string_view version, std::string_view fields) {
    return "POST /api/v1/people " + std::string(version) +
           "\r\nHost: 127.0.0.1:8090\r\nContent-Type: application/json\r\n" + std::string(fields) + "\r\n";
  };
  const struct {
    const char* name;
    std::string head;  // sent first; the rest follows a moment later
    std::string rest;
    int status;  // of the first answer: a 100 Continue would come first
  } cases[] = {
      {"1.0 expecting 100-continue",
       head("HTTP/1.0", "Expect: 100-continue\r\nContent-Length: " + std::to_string(person.size()) + "\r\n"), person,
       201},
      {"1.0 chunked, then a pipelined request",
       head("HTTP/1.0", "Connection: keep-alive\r\nTransfer-Encoding: chunked\r\n"),
       chunked + requestText("GET", "/api/v1/health"), 400},
      // Grew the process by hundreds of MiB while the line lasted.
      {"a chunk-size line that never ends", head("HTTP/1.1", "Transfer-Encoding: chunked\r\n"),
       "1;" + std::string(64 * 1024, 'a'), 431},
      {"a trailer section that never ends", head("HTTP/1.1", "Transfer-Encoding: chunked\r\n"),
       "1\r\nx\r\n0\r\nX-Trailer: " + std::string(64 * 1024, 'a'), 431},
  };
  for (const auto& c : cases) {
    Client client;
    client.send(c.head);
    std::this_thread::sleep_for(200ms);
    client.send(c.rest);
    std::string answer = client.readAnswer();
    EXPECT_EQ(statusOf(answer), c.status) << c.name << "\n" << answer.substr(0, 200);
    // Each ends the connection: an HTTP/1.0 client that did not ask to keep it, and every refusal.
    EXPECT_TRUE(client.closedByServer()) << c.name;
    EXPECT_EQ(client.readUntilClosed(), "") << c.name << ": something followed the answer";
  }
}

TEST_F(Hostile, PipelinedRequestsAreAnsweredInOrder) {
  Client client;
  // A change handled off the connection's thread between quick reads: the
  // read after it must already see it.
  client.send(requestText("GET", "/api/v1/health") +
              requestText("POST", "/api/v1/people", R"({"name":"Конвейер","role":"","department":"QA"})") +
              requestText("GET", "/api/v1/audit") + requestText("GET", "/api/v1/no-such-route") +
              requestText("POST", "/api/v1/events/x/review", R"({"decision":"maybe"})") +
              requestText("GET", "/api/v1/health?tenantId=") + requestText("GET", "/api/v1/health"));
  struct Expected {
    int status;
    std::string_view bodyPart;
  };
  const Expected expected[] = {
      {200, "\"status\":\"ok\""},   {201, "\"name\":\"Конвейер\""}, {200, "\"action\":\"person.create\""},
      {404, "\"route_not_found\""}, {400, "\"invalid_decision\""},  {400, "\"tenant_not_supported\""},
      {200, "\"status\":\"ok\""},
  };
  std::string personId;
  for (const Expected& want : expected) {
    std::string answer = client.readAnswer();
    ASSERT_EQ(statusOf(answer), want.status) << answer.substr(0, 300);
    EXPECT_NE(body(answer).find(want.bodyPart), std::string::npos) << answer.substr(0, 300);
    if (want.status == 201) personId = body(answer).substr(7, 31);  // {"id":"person-…"
    if (!personId.empty() && want.bodyPart.find("person.create") != std::string_view::npos) {
      EXPECT_NE(body(answer).find(personId), std::string::npos) << personId;
    }
  }
}

TEST_F(Hostile, MalformedRequestLinesAreRefusedAndClosed) {
  const std::string hostAndEnd = "\r\nHost: 127.0.0.1:8090\r\n\r\n";
  const std::string lines[] = {
      "GARBAGE",
      "GET /api/v1/health",
      "GET /api/v1/health HTTP/1.1 extra",
      "GET  /api/v1/health HTTP/1.1",
      "GET /api/v1/health HTTP/1.1 ",
      "GET /api/v1/health HTTX/1.1",
      "GET /api/v1/health HTTP/1",
      "GET api/v1/health HTTP/1.1",
      "G\x01T /api/v1/health HTTP/1.1",
      "GET /api/v1/he\x7Flth HTTP/1.1",
      std::string("GET /api/v1/health\0 HTTP/1.1", 29),
      " GET /api/v1/health HTTP/1.1",
  };
  for (const std::string& line : lines) {
    Client client;
    client.send(line + hostAndEnd);
    std::string answer = client.readAnswer();
    EXPECT_EQ(statusOf(answer), 400) << line << "\n" << answer;
    EXPECT_TRUE(client.closedByServer()) << line;
  }
}

// The timeouts that take longest to observe, in one run of about 47 s, only
// when LUMAKOR_LONG_TESTS is set: a kept-alive connection left idle, a
// client that never reads its answers, and a second request on a kept-alive
// connection whose header block never ends.
TEST_F(Hostile, LongTimeoutsCloseIdleAndStalledConnections) {
  if (std::getenv(kLongTestsVariable) == nullptr) GTEST_SKIP() << "set " << kLongTestsVariable << " to run";
  struct Watched {
    const char* name;
    Clock::duration limit;
    Client client;
    Clock::time_point from;
    std::optional<Clock::duration> closedAfter;
  };
  Watched idle{"idle after an answer", kIdleTimeout};
  Watched stalled{"answers never read", kWriteTimeout};
  Watched second{"second header block never ends", kHeaderTimeout};

  for (Watched* watched : {&idle, &second}) {
    watched->client.send(requestText("GET", "/api/v1/health"));
    ASSERT_EQ(statusOf(watched->client.readAnswer()), 200);
  }
  idle.from = Clock::now();
  std::this_thread::sleep_for(1s);
  second.from = Clock::now();
  second.client.send("GET /api/v1/health HTTP/1.1\r\n");
  // Far more answers than the socket buffers hold, so that one of them
  // stalls, and more requests than the server reads ahead: closing with
  // requests unread resets the connection, which the client sees at once.
  std::string flood;
  for (int i = 0; i < 2000; ++i) flood += requestText("GET", "/api/v1/bootstrap");
  stalled.from = Clock::now();
  stalled.client.send(flood);

  Clock::time_point giveUp = Clock::now() + kIdleTimeout + kDeadlineSlack + 1s;
  while (Clock::now() < giveUp && !(idle.closedAfter && stalled.closedAfter && second.closedAfter)) {
    for (Watched* watched : {&idle, &stalled, &second}) {
      if (!watched->closedAfter && watched->client.hungUp()) watched->closedAfter = Clock::now() - watched->from;
    }
    std::this_thread::sleep_for(50ms);
  }
  for (Watched* watched : {&idle, &stalled, &second}) {
    ASSERT_TRUE(watched->closedAfter) << watched->name << ": still open";
    std::printf("  %s: closed after %lld ms\n", watched->name, millis(*watched->closedAfter));
    EXPECT_GE(*watched->closedAfter, watched->limit - 100ms) << watched->name;
    EXPECT_LE(*watched->closedAfter, watched->limit + kDeadlineSlack) << watched->name;
  }
}

}  // namespace
}  // namespace lumakor::e2e
