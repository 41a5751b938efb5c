#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <system_error>

#include "../temp_dir.h"
#include "demo_process.h"

namespace lumakor::e2e {
namespace {

using lumakor::testing::readFile;
using lumakor::testing::TempDir;
using lumakor::testing::writeFile;

TEST(ProcessEntry, FirstStartSeedsAndASecondStartReadsTheFile) {
  TempDir dir;
  std::string statePath = dir.file("state/demo-state.json");
  {
    DemoProcess first(optionsIn(dir));
    ASSERT_TRUE(first.waitForLog(kStartupLine)) << first.log();
    // Every line starts with the local date and time; the catalog failure
    // comes before the start-up line.
    const std::regex lines(
        "(\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2} Reference catalog unavailable: [^\n]+\n)"
        "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2} lumaKor demo API: http://127\\.0\\.0\\.1:8090 \xC2\xB7 fictional "
        "data \xC2\xB7 no live video, inference, or authentication\n");
    EXPECT_TRUE(std::regex_match(first.log(), lines)) << first.log();
    EXPECT_NE(readFile(statePath).find("\"mode\": \"demo\""), std::string::npos);
    first.signal(SIGINT);
    EXPECT_EQ(first.waitForExit(), 0);
  }

  // Mark the file; a second start must serve it as it is, not seed anew.
  std::string state = readFile(statePath);
  std::size_t mark = state.find("fictional_data_only");
  ASSERT_NE(mark, std::string::npos);
  state.replace(mark, std::string("fictional_data_only").size(), "edited_between_runs");
  writeFile(statePath, state);
  DemoProcess second(optionsIn(dir));
  ASSERT_TRUE(second.waitForLog(kStartupLine)) << second.log();
  EXPECT_NE(body(get("/api/v1/audit")).find("edited_between_runs"), std::string::npos);
  EXPECT_EQ(readFile(statePath), state);
  second.signal(SIGTERM);
  EXPECT_EQ(second.waitForExit(), 0);
}

TEST(ProcessEntry, ExitStatuses) {
  TempDir dir;
  writeFile(dir.file("v2.json"), R"({"version": 2, "mode": "demo"})");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string log;  // the whole of standard error, after any time prefix
  };
  const std::string usage = "Usage of lumakor-demo:\n  -catalog string\n";
  const Case cases[] = {
      {{"-h"}, 0, usage},
      {{"--help", "-bogus"}, 0, usage},
      {{"-bogus"}, 2, "unknown option: -bogus\n" + usage},
      {{"-data"}, 2, "option needs a value: -data\n" + usage},
      {{"-data", dir.file("v2.json")}, 1, "unsupported repository version or mode\n"},
  };
  for (const auto& c : cases) {
    DemoProcess process(c.arguments);
    EXPECT_EQ(process.waitForExit(), c.status) << c.arguments[0];
    std::string log = process.log();
    if (c.status == 1) log = log.substr(std::min<std::size_t>(log.size(), 20));  // "2026/10/24 14:32:00 "
    EXPECT_EQ(log.substr(0, c.log.size()), c.log) << process.log();
  }
  EXPECT_EQ(readFile(dir.file("v2.json")), R"({"version": 2, "mode": "demo"})");
}

TEST(ProcessEntry, ASecondInstanceLogsTheStartupLineThenFails) {
  TempDir dir;
  DemoProcess first(optionsIn(dir));
  ASSERT_TRUE(first.waitForLog(kStartupLine)) << first.log();
  ASSERT_EQ(body(get("/api/v1/health")).substr(0, 18), "{\"authentication\":");  // the first one listens
  TempDir other;
  DemoProcess second(optionsIn(other));
  EXPECT_EQ(second.waitForExit(), 1);
  std::string log = second.log();
  std::size_t startup = log.find(kStartupLine);
  ASSERT_NE(startup, std::string::npos) << log;
  EXPECT_NE(log.find(" listen 127.0.0.1:8090: Address already in use\n", startup), std::string::npos) << log;
  first.signal(SIGTERM);
  EXPECT_EQ(first.waitForExit(), 0);
}

TEST(ProcessEntry, EachStopSignalEndsTheServerGracefully) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    DemoProcess process(optionsIn(dir));
    ASSERT_TRUE(serving(process)) << process.log();
    process.signal(number);
    EXPECT_EQ(process.waitForExit(), 0) << "signal " << number;
  }
}

// readOffset returns how far process `pid` has read the file at `path`, or
// nothing while it does not hold it open.
std::optional<std::uint64_t> readOffset(pid_t pid, const std::string& path) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
    std::string info = readFile("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
    if (!info.starts_with("pos:")) return std::nullopt;
    return std::stoull(info.substr(4));
  }
  return std::nullopt;
}

// A stop signal while the state file is being read ends the process at
// once, before it serves, and the file stays as it was.
TEST(ProcessEntry, AStopSignalDuringStartUpEndsItAtOnce) {
  TempDir dir;
  const std::string statePath = dir.file("state.json");
  // A valid state file that takes a while to read: a member that no record
  // has, holding some millions of numbers.
  std::string state = R"({"version": 1, "mode": "demo", "padding": [)";
  for (int i = 0; i < 12'000'000; ++i) state += "10,";
  state += "0]}";
  writeFile(statePath, state);
  std::vector<std::string> options = optionsIn(dir);
  options[1] = statePath;
  DemoProcess process(options);

  // Signalled once it has read some of the file and not all of it.
  const Clock::time_point deadline = Clock::now() + kPatience;
  std::optional<std::uint64_t> offset;
  while (Clock::now() < deadline && process.running()) {
    offset = readOffset(process.pid(), statePath);
    if (offset && *offset > 0) break;
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(offset && *offset > 0 && *offset < state.size()) << process.log();
  process.signal(SIGTERM);
  EXPECT_EQ(process.waitForExit(), 0);
  EXPECT_EQ(process.log().find(kStartupLine), std::string::npos) << process.log();
  EXPECT_TRUE(readFile(statePath) == state);
  EXPECT_TRUE(lumakor::testing::temporaryFiles(dir.path()).empty());
}

// A log that nobody reads any more (the terminal that started the process
// was closed) fails to be written, and the server goes on.
TEST(ProcessEntry, ALogThatNobodyReadsDoesNotEndTheProcess) {
  TempDir dir;
  DemoProcess process(optionsIn(dir), DemoProcess::Log::closed);  // logs that the catalog is missing
  EXPECT_EQ(statusOf(get("/api/v1/health")), 200);
  EXPECT_TRUE(process.running());
  process.signal(SIGTERM);
  EXPECT_EQ(process.waitForExit(), 0);
}

// One server for the serving tests.
class Serving : public ServedSuite<Serving> {
 public:
  static std::vector<std::string> prepare(const TempDir& dir) { return optionsIn(dir); }
};

TEST_F(Serving, HealthAnswersWithTheGuardHeaders) {
  std::string answer = get("/api/v1/health");
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 200 OK");
  for (const char* header :
       {"\r\nContent-Type: application/json; charset=utf-8\r\n", "\r\nX-Content-Type-Options: nosniff\r\n",
        "\r\nCache-Control: no-store\r\n", "\r\nReferrer-Policy: no-referrer\r\n",
        "\r\nContent-Security-Policy: default-src 'none'; frame-ancestors 'none'\r\n", "\r\nVary: Origin\r\n"}) {
    EXPECT_NE(answer.find(header), std::string::npos) << header;
  }
  EXPECT_EQ(body(answer),
            "{\"authentication\":\"not_implemented\",\"bind\":\"127.0.0.1\",\"faceInference\":\"disabled\","
            "\"mode\":\"demo\",\"recording\":false,\"status\":\"ok\",\"version\":\"0.1.0\"}\n");
}

TEST_F(Serving, HalfARequestDoesNotHoldUpOtherClients) {
  Client slow;
  ASSERT_TRUE(slow.connected());
  slow.send("POST /api/v1/people HTTP/1.1\r\nHost: 127.0.0.1:8090\r\nContent-Le");
  Client other;
  other.send("GET /api/v1/health HTTP/1.1\r\nHost: 127.0.0.1:8090\r\n\r\n");
  // Well inside the slow client's header timeout.
  std::string answer = other.readAnswer(3s);
  EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
  // Kept alive: a second request on the same connection.
  other.send("GET /api/v1/health HTTP/1.1\r\nHost: 127.0.0.1:8090\r\n\r\n");
  EXPECT_EQ(other.readAnswer(3s).substr(0, 15), "HTTP/1.1 200 OK");
}

TEST_F(Serving, AnOversizedHeaderBlockIsRefusedAndClosed) {
  Client client;
  client.send("GET /api/v1/health HTTP/1.1\r\nHost: 127.0.0.1:8090\r\nX-Padding: " + std::string(17000, 'a') +
              "\r\n\r\n");
  std::string answer = client.readAnswer();
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 431 Request Header Fields Too Large");
  EXPECT_EQ(body(answer), "431 Request Header Fields Too Large");
  EXPECT_TRUE(client.closedByServer());
}

// The request line is taken as the client wrote it: a target in absolute
// form names the host the guard checks, and a backslash that a browser
// would read as a slash never leads a redirect to another host.
TEST_F(Serving, RequestLinesNameOnlyThisHost) {
  struct Case {
    std::string requestLine;
    int status;
    std::string_view holds;  // a text of the answer
  };
  const Case cases[] = {
      {"GET http://127.0.0.1:8090/api/v1/health HTTP/1.1", 200, "\"status\":\"ok\""},
      {"GET http://evil.example/api/v1/health HTTP/1.1", 403, "\"code\":\"host_not_allowed\""},
      {"GET /\\evil.example/. HTTP/1.1", 301, "\r\nLocation: /%5Cevil.example\r\n"},
  };
  for (const auto& c : cases) {
    Client client;
    client.send(c.requestLine + "\r\nHost: 127.0.0.1:8090\r\n\r\n");
    const std::string answer = client.readAnswer();
    EXPECT_EQ(statusOf(answer), c.status) << c.requestLine << "\n" << answer;
    EXPECT_NE(answer.find(c.holds), std::string::npos) << c.requestLine << "\n" << answer;
  }
}

TEST_F(Serving, AMalformedRequestIsRefusedAndClosed) {
  Client client;
  client.send("GET /a%zz HTTP/1.1\r\nHost: 127.0.0.1:8090\r\n\r\n");
  std::string answer = client.readAnswer();
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(body(answer), "400 Bad Request");
  EXPECT_TRUE(client.closedByServer());
}

}  // namespace
}  // namespace lumakor::e2e
