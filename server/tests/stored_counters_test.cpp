// Counters read from the state file are raised by changes; a hand-edited file
// can hold one at the largest integer, and the change must then be refused
// with the route's failure answer, leaving memory and file as they were.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "api/application.h"
#include "demo_app.h"
#include "scenario_samples.h"

namespace lumakor {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// stateAt returns the sample state with one site holding `cameraCount` and
// one archived scenario "s-archived" at `revision`.
State stateAt(std::int64_t cameraCount, std::int64_t revision) {
  State s = samples::state();
  s.sites = {{.id = "site-1", .name = "Склад", .location = "демо", .cameraCount = cameraCount}};
  Scenario archived = samples::scenario();
  archived.id = "s-archived";
  archived.revision = revision;
  s.archivedScenarios = {archived};
  return s;
}

TEST(StoredCounters, AChangeThatWouldPassTheLargestIntegerIsRefused) {
  struct Case {
    const char* what;
    std::int64_t cameraCount, revision;
    std::function<http::Response(const application&, Repository&)> change;
    int status;
    const char* code;  // of a refusal, which must leave memory and file as they were
  };
  auto camera = [](const application& app, Repository& store) {
    return app.createCamera(
        testing::postJson("/api/v1/cameras", R"({"name":"Ворота","siteId":"site-1","zone":"Периметр"})"), store);
  };
  auto restore = [](std::int64_t revision) {
    return [revision](const application& app, Repository& store) {
      return app.restoreScenario(
          testing::postJson("", R"({"revision":)" + std::to_string(revision) + "}", "s-archived"), store);
    };
  };
  const Case cases[] = {
      {"camera count one below the limit", kMax - 1, 1, camera, 201, ""},
      {"camera count at the limit", kMax, 1, camera, 500, "persistence_failed"},
      {"restore to the largest valid revision", 0, 999999, restore(999999), 200, ""},
      {"restore past the largest valid revision", 0, 1000000, restore(1000000), 400, "invalid_scenario"},
      {"restore at the largest integer", 0, kMax, restore(kMax), 400, "invalid_scenario"},
  };
  for (const auto& c : cases) {
    samples::StoredState stored(stateAt(c.cameraCount, c.revision));
    const application app(stored.repo(), "", nullptr);
    const std::string fileBefore = stored.fileText();
    const auto memoryBefore = stored.repo().snapshot();

    http::Response answer = c.change(app, stored.repo());
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
    if (*c.code == '\0') continue;
    EXPECT_EQ(testing::errorCode(answer), c.code) << c.what;
    EXPECT_EQ(stored.repo().snapshot(), memoryBefore) << c.what;
    EXPECT_EQ(stored.fileText(), fileBefore) << c.what;
  }
}

}  // namespace
}  // namespace lumakor
