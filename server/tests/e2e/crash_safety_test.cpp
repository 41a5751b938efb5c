// Crash safety of the state file: the real binary is killed with SIGKILL at
// random moments while a client keeps changing the state, and after every
// kill the file must open as a valid demo state holding every change that was
// answered as saved. The service is then started again on the same file.
//
// LUMAKOR_CRASH_KILLS sets the number of kills (20 unless set); the long run
// of `make test-crash` asks for many more.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../scenario_samples.h"
#include "../temp_dir.h"
#include "demo_process.h"
#include "json/reader.h"
#include "json/writer.h"
#include "repository/repository.h"

namespace lumakor::e2e {
namespace {

using lumakor::testing::TempDir;
using lumakor::testing::temporaryFiles;

constexpr int kDefaultKills = 20;
// The longest a run lives before it is killed, counted from its start-up line.
constexpr auto kLongestLife = 600ms;
// How many events the reviews pick from.
constexpr std::size_t kReviewedEvents = 12;
// Runs kept in the state file; older ones are dropped.
constexpr std::size_t kKeptRuns = 200;
constexpr const char* kCamera = "site-north-camera-1";

int killsWanted() {
  const char* wanted = std::getenv("LUMAKOR_CRASH_KILLS");
  return wanted != nullptr && std::atoi(wanted) > 0 ? std::atoi(wanted) : kDefaultKills;
}

// Answer is a complete HTTP answer: its status and body.
struct Answer {
  int status = 0;
  std::string body;
};

// complete returns the answer when `raw` holds all of it, nothing when the
// connection ended before.
std::optional<Answer> complete(const std::string& raw) {
  constexpr std::string_view kLength = "\r\nContent-Length: ";
  std::size_t end = raw.find("\r\n\r\n");
  std::size_t length = raw.find(kLength);
  if (!raw.starts_with("HTTP/1.1 ") || end == std::string::npos || length == std::string::npos || length > end) {
    return std::nullopt;
  }
  std::size_t size = std::stoul(raw.substr(length + kLength.size()));
  if (raw.size() != end + 4 + size) return std::nullopt;
  return Answer{std::stoi(raw.substr(9, 3)), raw.substr(end + 4)};
}

std::optional<Answer> post(Client& client, const std::string& target, const std::string& body) {
  std::string request = "POST " + target +
                        " HTTP/1.1\r\nHost: 127.0.0.1:8090\r\nContent-Type: application/json\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body;
  if (!client.send(request)) return std::nullopt;
  return complete(client.readAnswer());
}

template <class T>
T read(const std::string& body) {
  T value;
  EXPECT_TRUE(json::readFirstValue(body, value, {json::UnknownMembers::ignore}).ok()) << body;
  return value;
}

// A change the client sent without getting its answer before the kill: it
// may or may not be in the file.
struct Unanswered {
  std::string eventId;  // a review of this event
  std::string status;   // to this status
  bool scenarioSave = false;
};

// Acknowledged is what the client was told was saved, checked against the
// file after every kill.
class Acknowledged {
 public:
  // check compares the file after a kill with what was answered, then takes
  // the file as the starting point of the next run.
  void check(const State& file, const std::optional<Unanswered>& unanswered) {
    std::set<std::string> people;
    for (const Person& person : file.people) people.insert(person.id);
    for (const std::string& id : people_) EXPECT_TRUE(people.contains(id)) << "person " << id;

    for (const Event& event : file.events) {
      auto review = reviews_.find(event.id);
      if (review == reviews_.end()) continue;
      bool flipped = unanswered && unanswered->eventId == event.id && unanswered->status == event.reviewStatus;
      EXPECT_TRUE(event.reviewStatus == review->second || flipped)
          << event.id << " is " << event.reviewStatus << ", answered " << review->second;
    }

    const Scenario* scenario = nullptr;
    for (const Scenario& s : file.scenarios) {
      if (s.id == scenarioId_) scenario = &s;
    }
    if (!scenarioId_.empty()) {
      ASSERT_NE(scenario, nullptr) << scenarioId_;
      std::int64_t extra = unanswered && unanswered->scenarioSave ? 1 : 0;
      EXPECT_GE(scenario->revision, scenarioRevision_);
      EXPECT_LE(scenario->revision, scenarioRevision_ + extra);
    }

    std::set<std::string> runs;
    for (const ScenarioRun& run : file.scenarioRuns) runs.insert(run.id);
    // One unanswered run may have pushed the oldest answered one out.
    std::size_t kept = std::min(runs_.size(), kKeptRuns - 1);
    for (std::size_t i = runs_.size() - kept; i < runs_.size(); ++i) {
      EXPECT_TRUE(runs.contains(runs_[i])) << "run " << runs_[i];
    }

    std::size_t extra = unanswered ? 1 : 0;
    EXPECT_GE(file.audit.size(), audit_) << "audit entries";
    if (file.audit.size() > audit_ + extra) {
      std::string newest;
      for (std::size_t i = audit_; i < file.audit.size(); ++i) {
        newest += " " + file.audit[i].action + " " + file.audit[i].targetId + ";";
      }
      ADD_FAILURE() << file.audit.size() << " audit entries, at most " << audit_ + extra << " expected:" << newest;
    }
    adopt(file);
  }

  // adopt takes what the file holds as known: reviews, the scenario, the
  // runs and the audit count, including what an unanswered change did.
  void adopt(const State& file) {
    reviews_.clear();
    for (std::size_t i = 0; i < file.events.size() && i < kReviewedEvents; ++i) {
      reviews_[file.events[i].id] = file.events[i].reviewStatus;
    }
    if (scenarioId_.empty() && !file.scenarios.empty()) scenarioId_ = file.scenarios[0].id;
    for (const Scenario& s : file.scenarios) {
      if (s.id == scenarioId_) scenarioRevision_ = s.revision;
    }
    runs_.clear();
    for (const ScenarioRun& run : file.scenarioRuns) runs_.push_back(run.id);
    audit_ = file.audit.size();
  }

  // nextChange sends the `n`-th change of the stream: reviews alternating
  // confirm and dismiss, new people, scenario saves and runs in turn. It
  // records what was answered; the change whose answer did not come is
  // returned.
  std::optional<Unanswered> nextChange(Client& client, std::mt19937& random, int n) {
    switch (n % 4) {
      case 0: {
        auto pick = reviews_.begin();
        std::advance(pick, random() % reviews_.size());
        const std::string decision = n % 8 == 0 ? "confirm" : "dismiss";
        const std::string status = decision == "confirm" ? "confirmed" : "dismissed";
        auto answer = post(client, "/api/v1/events/" + pick->first + "/review", "{\"decision\":\"" + decision + "\"}");
        if (!answer) return Unanswered{.eventId = pick->first, .status = status};
        EXPECT_EQ(answer->status, 200) << answer->body;
        if (pick->second != status) ++audit_;
        pick->second = status;
        break;
      }
      case 1: {
        auto answer =
            post(client, "/api/v1/people",
                 "{\"name\":\"Сотрудник " + std::to_string(n) + "\",\"role\":\"\",\"department\":\"Охрана\"}");
        if (!answer) return Unanswered{};
        EXPECT_EQ(answer->status, 201) << answer->body;
        people_.push_back(read<Person>(answer->body).id);
        ++audit_;
        break;
      }
      case 2: {
        Scenario scenario = samples::scenario();
        scenario.cameraId = kCamera;
        scenario.name = "Дым в холле " + std::to_string(n);
        scenario.id = scenarioId_;
        scenario.revision = scenarioId_.empty() ? 0 : scenarioRevision_;
        auto answer = post(client, "/api/v1/scenarios", json::toJson(scenario));
        if (!answer) return Unanswered{.scenarioSave = true};
        EXPECT_EQ(answer->status, scenarioId_.empty() ? 201 : 200) << answer->body;
        Scenario stored = read<Scenario>(answer->body);
        scenarioId_ = stored.id;
        scenarioRevision_ = stored.revision;
        ++audit_;
        break;
      }
      default: {
        if (scenarioId_.empty()) break;
        ScenarioEvent event = samples::event("crash-" + std::to_string(n));
        event.cameraId = kCamera;
        auto answer =
            post(client, "/api/v1/scenarios/" + scenarioId_ + "/simulate",
                 "{\"revision\":" + std::to_string(scenarioRevision_) + ",\"events\":[" + json::toJson(event) + "]}");
        if (!answer) return Unanswered{};
        EXPECT_EQ(answer->status, 200) << answer->body;
        runs_.push_back(read<ScenarioRun>(answer->body).id);
        ++audit_;
        break;
      }
    }
    ++answered_;
    return std::nullopt;
  }

  [[nodiscard]] std::size_t answered() const { return answered_; }

 private:
  std::vector<std::string> people_;
  std::map<std::string, std::string> reviews_;  // event id → status
  std::string scenarioId_;
  std::int64_t scenarioRevision_ = 0;
  std::vector<std::string> runs_;  // oldest first
  std::size_t audit_ = 0;          // entries the file holds at least
  std::size_t answered_ = 0;
};

// readState opens the state file the way the service does at start.
std::optional<State> readState(const std::string& path) {
  auto repo = Repository::open(path);
  EXPECT_TRUE(repo.ok()) << repo.error().message();
  if (!repo.ok()) return std::nullopt;
  return *repo.value()->snapshot();
}

TEST(CrashSafety, EveryAnsweredChangeSurvivesAKill) {
  TempDir dir;
  const std::string path = dir.file("state/demo-state.json");
  const std::vector<std::string> options = {
      "-data", path, "-catalog", dir.file("no-catalog.json"), "-web-dir", dir.file("no-web")};
  const int kills = killsWanted();
  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  Acknowledged acknowledged;
  int unansweredAtKill = 0;
  int n = 0;

  for (int kill = 0; kill < kills; ++kill) {
    DemoProcess process(options);
    ASSERT_TRUE(process.waitForLog(kStartupLine)) << "run " << kill << ": " << process.log();
    if (kill == 0) {
      auto seeded = readState(path);
      ASSERT_TRUE(seeded);
      acknowledged.adopt(*seeded);
    }
    Client client;
    ASSERT_TRUE(client.connected());
    auto life = std::chrono::microseconds(random() % std::chrono::microseconds(kLongestLife).count());
    std::atomic<bool> killed = false;
    std::thread killer([&] {
      std::this_thread::sleep_for(life);
      process.signal(SIGKILL);
      killed = true;
    });
    std::optional<Unanswered> unanswered;
    // An answer may be on its way when the kill lands; more than that come
    // from some other server on the port.
    int answersAfterKill = 0;
    while (!unanswered && !::testing::Test::HasFailure()) {
      unanswered = acknowledged.nextChange(client, random, n++);
      if (killed && !unanswered && ++answersAfterKill > 1) ADD_FAILURE() << "answers after the kill: " << process.log();
    }
    killer.join();
    EXPECT_EQ(process.waitForExit(), -1) << "run " << kill << " ended by itself: " << process.log();
    unansweredAtKill += unanswered ? 1 : 0;

    auto file = readState(path);
    ASSERT_TRUE(file) << "after kill " << kill;
    EXPECT_EQ(file->version, 1);
    EXPECT_EQ(file->mode, "demo");
    acknowledged.check(*file, unanswered);
    ASSERT_FALSE(::testing::Test::HasFailure()) << "after kill " << kill << " (seed " << seed << ")";
  }

  std::cout << "crash safety: " << kills << " kills survived, " << acknowledged.answered()
            << " acknowledged changes verified, " << unansweredAtKill << " changes unanswered at a kill, "
            << temporaryFiles(dir.file("state")).size() << " temporary files left by kills (seed " << seed << ")\n";
}

}  // namespace
}  // namespace lumakor::e2e
