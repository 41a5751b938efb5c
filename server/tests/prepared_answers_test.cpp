// Read-only answers are prepared once per installed state. Whatever was
// prepared, each answer must be the one built afresh from the current state.

#include "api/prepared_answers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "demo_app.h"
#include "json/writer.h"
#include "scenario_samples.h"
#include "whole_answer.h"

namespace lumakor {
namespace {

using testing::get;
using testing::postJson;

// The reads whose answers are prepared, with the scopes they are prepared for.
std::vector<std::pair<std::string, http::Response>> reads(const application& app) {
  std::vector<std::pair<std::string, http::Response>> answers;
  for (const char* site : {"", "site-north", "site-logistics", "site-office"}) {
    std::string target = std::string("/api/v1/bootstrap") + (*site ? std::string("?siteId=") + site : "");
    answers.emplace_back(target, testing::whole(app.bootstrap(get(target))));
  }
  answers.emplace_back("audit", testing::whole(app.auditList(get("/api/v1/audit"))));
  answers.emplace_back("scenarios", testing::whole(app.listScenarios(get("/api/v1/scenarios"))));
  for (const Camera& camera : app.repo.snapshot()->cameras) {
    http::Request request = get("/api/v1/cameras/" + camera.id + "/recording-settings");
    request.pathValues.emplace_back("id", camera.id);
    answers.emplace_back(camera.id, testing::whole(app.getRecordingSettings(request)));
  }
  return answers;
}

// withoutClock blanks the current time, which may tick between two reads.
std::string withoutClock(const std::string& body) {
  static const std::regex clock(R"("generatedAt":"[^"]*")");
  return std::regex_replace(body, clock, R"("generatedAt":"")");
}

TEST(PreparedAnswers, EveryReadMatchesAFreshBuildAcrossChanges) {
  testing::DemoApp demo;
  const application& kept = *demo.app;  // prepares and keeps answers for the whole test
  Repository& repo = *demo.repo;

  Scenario scenario = samples::scenario();
  scenario.cameraId = "site-north-camera-1";
  std::string scenarioId;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing yet", [] {}},
      {"review",
       [&] { ASSERT_EQ(kept.review(postJson("", R"({"decision":"dismiss"})", "event-entry-1"), repo).status, 200); }},
      {"person", [&] { ASSERT_TRUE(repo.addPerson({.name = "Анна", .department = "Склад"}).ok()); }},
      {"camera", [&] { ASSERT_TRUE(repo.addCamera({.siteId = "site-office", .name = "Двор", .zone = "Двор"}).ok()); }},
      {"settings",
       [&] {
         RecordingSettings settings = defaultRecordingSettings();
         settings.sensitivity = 7;
         ASSERT_TRUE(repo.saveRecordingSettings("site-north-camera-2", settings).ok());
       }},
      {"scenario create",
       [&] {
         auto saved = repo.saveScenario(scenario);
         ASSERT_TRUE(saved.ok());
         scenarioId = saved.value().id;
       }},
      {"scenario run",
       [&] {
         ScenarioEvent event = samples::event("e1");
         event.cameraId = scenario.cameraId;
         ASSERT_TRUE(repo.runScenario(scenarioId, 1, {event}).ok());
       }},
      {"scenario archive", [&] { ASSERT_TRUE(repo.archiveScenario(scenarioId, 1).ok()); }},
      {"scenario restore", [&] { ASSERT_TRUE(repo.restoreScenario(scenarioId, 1).ok()); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    // Twice from the kept application: the second read comes from what the first prepared.
    for (int round = 0; round < 2; ++round) {
      const application fresh(repo, "", nullptr);
      auto expected = reads(fresh);
      auto got = reads(kept);
      ASSERT_EQ(got.size(), expected.size()) << what;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].second.status, expected[i].second.status) << what << ": " << got[i].first;
        EXPECT_EQ(withoutClock(got[i].second.body), withoutClock(expected[i].second.body))
            << what << ": " << got[i].first;
      }
    }
  }
}

TEST(PreparedAnswers, TheClockIsSplicedIntoThePreparedBytes) {
  testing::DemoApp demo;
  http::Response first = testing::whole(demo.app->bootstrap(get("/api/v1/bootstrap")));
  auto prepared = std::make_shared<const http::PreparedBody>(http::splitAtClock(first.body, "generatedAt"));
  ASSERT_TRUE(prepared->hasClock);
  std::string later = http::materialize(http::respondPrepared(200, prepared, "2030-01-02T03:04:05Z"));
  EXPECT_NE(later.find(R"("generatedAt":"2030-01-02T03:04:05Z","mode":"demo")"), std::string::npos);
  EXPECT_EQ(withoutClock(later), withoutClock(first.body));
  auto plain = std::make_shared<const http::PreparedBody>(http::splitAtClock("{\"a\":1}\n", "generatedAt"));
  EXPECT_EQ(http::materialize(http::respondPrepared(200, plain, "x")), "{\"a\":1}\n");
}

// Every client of a prepared answer is sent the same bytes, not a copy: a
// client that reads slowly holds a reference. An I/O thread answers only
// from a body already prepared, and lets a reader build the first one.
TEST(PreparedAnswers, AnswersShareOneBodyAndOnlyReadersBuildIt) {
  testing::DemoApp demo;
  const http::Request audit = get("/api/v1/audit");
  EXPECT_FALSE(demo.app->auditList(audit, http::Building::never)) << "answered before it was built";
  std::optional<http::Response> built = demo.app->auditList(audit, http::Building::allowed);
  std::optional<http::Response> ready = demo.app->auditList(audit, http::Building::never);
  ASSERT_TRUE(built && ready);
  EXPECT_TRUE(built->shared != nullptr);
  EXPECT_EQ(built->shared, ready->shared);
  EXPECT_EQ(http::materialize(*ready), testing::whole(demo.app->auditList(audit)).body);

  // A change makes the prepared body stale: the next ready answer waits for a build.
  ASSERT_TRUE(demo.repo->addPerson({.name = "Анна", .department = "Склад"}).ok());
  EXPECT_FALSE(demo.app->auditList(audit, http::Building::never));
}

// Requests that need a body while it is being built wait for that build
// instead of building it again; a failed build is answered and not kept.
TEST(PreparedAnswers, OneBuildServesEveryoneWaitingAndAFailureIsNotKept) {
  testing::DemoApp demo;
  const auto state = demo.repo->snapshot();
  http::PreparedAnswers answers;
  std::atomic<int> builds = 0;
  std::atomic<bool> release = false;
  auto slowBuild = [&]() -> Result<http::PreparedBody> {
    ++builds;
    while (!release) std::this_thread::yield();
    return http::PreparedBody{.head = "built"};
  };
  std::vector<std::thread> readers;
  std::vector<http::PreparedAnswers::Body> got(4);
  for (std::size_t i = 0; i < got.size(); ++i) {
    readers.emplace_back([&, i] {
      auto body = answers.get(*demo.repo, state, "key", http::Building::allowed, slowBuild);
      if (body.ok()) got[i] = body.value();
    });
  }
  // Until the one build ends, an I/O thread is told that nothing is ready.
  while (builds == 0) std::this_thread::yield();
  EXPECT_EQ(answers.get(*demo.repo, state, "key", http::Building::never, slowBuild).value(), nullptr);
  release = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(builds, 1);
  for (const auto& body : got) {
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body, got[0]);
  }

  auto failing = [&]() -> Result<http::PreparedBody> {
    ++builds;
    return Error::notFound();
  };
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(answers.get(*demo.repo, state, "refused", http::Building::allowed, failing).ok());
  }
  EXPECT_EQ(builds, 3) << "a failed build was kept";
  EXPECT_EQ(answers.get(*demo.repo, state, "refused", http::Building::never, failing).value(), nullptr);
}

TEST(PreparedAnswers, AnUnknownSiteIsRefusedAndNotPrepared) {
  testing::DemoApp demo;
  for (int round = 0; round < 2; ++round) {
    http::Response refused = testing::whole(demo.app->bootstrap(get("/api/v1/bootstrap?siteId=site-x")));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(testing::errorCode(refused), "site_not_found");
  }
}

}  // namespace
}  // namespace lumakor
