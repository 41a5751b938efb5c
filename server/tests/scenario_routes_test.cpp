/*
 * Calls application's scenario handlers directly with requests built by post, against a repository
 * from StoredState, and checks status codes and exact bodies. It covers the mapping of store
 * errors through scenarioError, the create/update/conflict cycle, the simulate, archive and
 * restore routes, the 100-scenario cap, the list answer's key order, the demo seed's templates,
 * and two concurrent saves from one revision. Error bodies are compared byte for byte with
 * errorBody, so the envelope's JSON shape and trailing newline are part of what is checked.
 */
#include "api/scenario_routes.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>

#include "api/application.h"
#include "http/respond.h"
#include "json/reader.h"
#include "json/writer.h"
#include "repository/repository.h"
#include "scenario/errors.h"
#include "scenario_samples.h"
#include "whole_answer.h"

namespace lumakor {
namespace {

using samples::StoredState;

// The id, when given, is placed in pathValues under "id" as the router would; an empty id leaves
// pathValues untouched.
http::Request post(std::string target, std::string body, std::string id = "") {
  http::Request request;
  request.method = "POST";
  request.target = std::move(target);
  request.headers.set("Content-Type", "application/json");
  request.body = std::move(body);
  if (!id.empty()) request.pathValues = {{"id", std::move(id)}};
  return request;
}

// Error responses are the envelope's JSON followed by a single newline.
std::string errorBody(const char* code, const std::string& message) {
  return json::toJson(http::ErrorEnvelope{{code, message}}) + "\n";
}

// A parse failure is recorded but a default Scenario is still returned, so the calling test can go
// on.
Scenario readScenario(const http::Response& response) {
  Scenario s;
  EXPECT_TRUE(json::readFirstValue(response.body, s).ok()) << response.body;
  return s;
}

// Each store error maps to one status, code and message; any other error becomes 500
// "persistence_failed" with a fixed text, so the underlying message ("rename: ...") never reaches
// the body.
TEST(ScenarioError, MapsStoreErrorsInOrder) {
  struct Case {
    Error error;
    int status;
    const char* code;
    std::string message;
  };
  const Case cases[] = {
      {errScenarioRevision(), 409, "scenario_revision_conflict",
       "Сценарий уже изменён. Обновите список перед сохранением или проверкой."},
      {Error::notFound(), 404, "scenario_not_found", "Сценарий не найден."},
      {errScenarioLimit(), 400, "scenario_limit", "В демонстрации допускается не более 100 сценариев, включая архив."},
      {invalidScenario("Добавьте 1–8 действий."), 400, "invalid_scenario", "Добавьте 1–8 действий."},
      {Error::other("rename: no space left on device"), 500, "persistence_failed", "Не удалось сохранить операцию."},
  };
  for (const auto& c : cases) {
    http::Response response = scenarioError(c.error);
    EXPECT_EQ(response.status, c.status) << c.code;
    EXPECT_EQ(response.body, errorBody(c.code, c.message));
  }
}

TEST(ScenarioRoutes, CreateThenUpdateThenConflict) {
  StoredState stored;
  const application app(stored.repo(), "", nullptr);
  std::string body = json::toJson(samples::scenario());

  // The sample has no id and revision 0, so this creates it: 201 and revision 1.
  http::Response created = app.saveScenario(post("/api/v1/scenarios", body), stored.repo());
  ASSERT_EQ(created.status, 201) << created.body;
  Scenario s = readScenario(created);
  EXPECT_EQ(s.revision, 1);
  EXPECT_EQ(created.headers.get("Content-Type"), "application/json; charset=utf-8");

  // Resending the returned scenario with revision 1 updates it: 200 and revision 2.
  http::Response updated = app.saveScenario(post("/api/v1/scenarios", json::toJson(s)), stored.repo());
  ASSERT_EQ(updated.status, 200) << updated.body;
  EXPECT_EQ(readScenario(updated).revision, 2);

  // The same body still carries revision 1 while the store holds 2, so it is refused with 409.
  http::Response stale = app.saveScenario(post("/api/v1/scenarios", json::toJson(s)), stored.repo());
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.body, errorBody("scenario_revision_conflict",
                                  "Сценарий уже изменён. Обновите список перед сохранением или проверкой."));

  Scenario invalid = samples::scenario();
  // A schedule zone of "Local" is refused; only an explicit IANA zone is accepted.
  invalid.conditions.schedule.timezone = "Local";
  http::Response refused = app.saveScenario(post("/api/v1/scenarios", json::toJson(invalid)), stored.repo());
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, errorBody("invalid_scenario", "Укажите явную временную зону IANA."));
}

TEST(ScenarioRoutes, WritingRoutesAnswerTheirResultsAndErrors) {
  StoredState stored;
  const application app(stored.repo(), "", nullptr);
  Result<Scenario> saved = stored.repo().saveScenario(samples::scenario());
  ASSERT_TRUE(saved.ok());
  const std::string id = saved.value().id;
  // A run body: the scenario revision and an array of one sample event.
  const std::string events = R"({"revision":1,"events":[)" + json::toJson(samples::event("e1")) + "]}";
  const std::string notFound = errorBody("scenario_not_found", "Сценарий не найден.");

  http::Response run = app.simulateScenario(post("/simulate", events, id), stored.repo());
  ASSERT_EQ(run.status, 200) << run.body;
  // The first run of an enabled scenario is planned.
  EXPECT_NE(run.body.find(R"("disposition":"planned")"), std::string::npos) << run.body;
  EXPECT_EQ(app.simulateScenario(post("/simulate", events, "scenario-x"), stored.repo()).body, notFound);
  // A body without "events" is treated as an empty batch and gets the batch-size refusal.
  EXPECT_EQ(app.simulateScenario(post("/simulate", R"({"revision":1})", id), stored.repo()).body,
            errorBody("invalid_scenario", "Для проверки требуется 1–64 тестовых события."));

  // Archive and restore take exactly a revision, as JSON.
  http::Request withoutType = post("/archive", R"({"revision":1})", id);
  // Archive needs the JSON content type (415 without it), a body (400 when empty) and no member
  // besides "revision" (400 with "events"); none of these archived the scenario.
  withoutType.headers.remove("Content-Type");
  EXPECT_EQ(app.archiveScenario(withoutType, stored.repo()).status, 415);
  EXPECT_EQ(app.archiveScenario(post("/archive", "", id), stored.repo()).status, 400);
  EXPECT_EQ(app.archiveScenario(post("/archive", R"({"revision":1,"events":[]})", id), stored.repo()).status, 400);
  EXPECT_EQ(stored.repo().snapshot()->scenarios.size(), 1u);

  http::Response archived = app.archiveScenario(post("/archive", R"({"revision":1})", id), stored.repo());
  EXPECT_EQ(archived.status, 200);
  EXPECT_EQ(archived.body, "{\"ok\":true}\n");
  // After archiving, the id is no longer active, so a second archive reports not found.
  EXPECT_EQ(app.archiveScenario(post("/archive", R"({"revision":1})", id), stored.repo()).body, notFound);

  // Restoring the archived revision 1 returns it at revision 2, disabled.
  http::Response restored = app.restoreScenario(post("/restore", R"({"revision":1})", id), stored.repo());
  ASSERT_EQ(restored.status, 200) << restored.body;
  Scenario back = readScenario(restored);
  EXPECT_EQ(back.revision, 2);
  EXPECT_FALSE(back.enabled);
  // The scenario is active again, so a second restore reports not found.
  EXPECT_EQ(app.restoreScenario(post("/restore", R"({"revision":2})", id), stored.repo()).body, notFound);
}

// Even ids go to the active list and odd ids to the archive; 50 + 50 already reaches the cap,
// which counts archived scenarios too.
TEST(ScenarioRoutes, CreatingThe101stScenarioIsRefused) {
  State full = samples::state();
  for (int i = 0; i < 100; ++i) {
    Scenario s = samples::scenario();
    s.id = "s-" + std::to_string(i);
    s.revision = 1;
    (i % 2 == 0 ? full.scenarios : full.archivedScenarios).push_back(s);
  }
  StoredState stored(full);
  const application app(stored.repo(), "", nullptr);
  http::Response refused =
      app.saveScenario(post("/api/v1/scenarios", json::toJson(samples::scenario())), stored.repo());
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body,
            errorBody("scenario_limit", "В демонстрации допускается не более 100 сценариев, включая архив."));
}

// Keys come out in alphabetical order and runs newest first; an empty store still lists templates.
TEST(ScenarioRoutes, ListAnswersSortedKeysNewestRunFirstAndTemplates) {
  StoredState stored;
  const application app(stored.repo(), "", nullptr);
  http::Response empty = testing::whole(app.listScenarios(http::Request{}));
  EXPECT_EQ(empty.status, 200);
  EXPECT_TRUE(empty.body.starts_with(
      R"({"archivedScenarios":[],"deliveryEnabled":false,"mode":"simulation","runs":[],"scenarios":[],"templates":[{"id":"template-fire",)"))
      << empty.body;

  Result<Scenario> first = stored.repo().saveScenario(samples::scenario());
  Result<Scenario> second = stored.repo().saveScenario(samples::scenario());
  ASSERT_TRUE(first.ok() && second.ok());
  // The first scenario is archived and the second run twice, so each list holds something.
  ASSERT_TRUE(stored.repo().archiveScenario(first.value().id, 1).ok());
  Result<ScenarioRun> older = stored.repo().runScenario(second.value().id, 1, {samples::event("e1")});
  Result<ScenarioRun> newer = stored.repo().runScenario(second.value().id, 1, {samples::event("e2")});
  ASSERT_TRUE(older.ok() && newer.ok());

  http::Response list = testing::whole(app.listScenarios(http::Request{}));
  // The templates tail is cut from the actual body, so the comparison checks everything before it
  // exactly and the templates only by their position at the end.
  std::string templates = list.body.substr(list.body.find(",\"templates\":"));
  EXPECT_EQ(list.body, "{\"archivedScenarios\":[" + json::toJson(first.value()) +
                           "],\"deliveryEnabled\":false,\"mode\":\"simulation\",\"runs\":[" +
                           json::toJson(newer.value()) + "," + json::toJson(older.value()) + "],\"scenarios\":[" +
                           json::toJson(second.value()) + "]" + templates);
}

TEST(ScenarioRoutes, TemplatesOfTheDemoSeedUseItsFirstCamera) {
  testing::TempDir dir;
  // Opening a path with no file creates the seeded state, as the comment on this line says.
  auto opened = Repository::open(dir.file("state.json"));  // seeds the demo data
  ASSERT_TRUE(opened.ok());
  const application app(*opened.value(), "", nullptr);
  struct Answer {
    List<Scenario> templates;
    // Only "templates" is read; the other members are skipped by UnknownMembers::ignore.
    static constexpr auto jsonFields() { return std::tuple{json::field("templates", &Answer::templates)}; }
  } answer;
  ASSERT_TRUE(json::readFirstValue(testing::whole(app.listScenarios(http::Request{})).body, answer,
                                   {json::UnknownMembers::ignore})
                  .ok());
  ASSERT_EQ(answer.templates.size(), 6u);
  for (const Scenario& t : answer.templates) {
    EXPECT_EQ(t.cameraId, "site-north-camera-1");
    EXPECT_EQ(t.zone, "Входная группа");
  }
}

// Over 20 rounds, two threads save the same scenario from one revision; the latch releases them
// together, so their saves overlap.
TEST(ScenarioRoutes, TwoClientsSavingFromOneRevisionOneWins) {
  StoredState stored;
  const application app(stored.repo(), "", nullptr);
  Result<Scenario> saved = stored.repo().saveScenario(samples::scenario());
  ASSERT_TRUE(saved.ok());
  Scenario current = saved.value();
  for (int round = 0; round < 20; ++round) {
    const std::string body = json::toJson(current);
    int statuses[2] = {0, 0};
    std::latch start(2);
    auto client = [&](int i) {
      start.arrive_and_wait();
      statuses[i] = app.saveScenario(post("/api/v1/scenarios", body), stored.repo()).status;
    };
    std::thread a(client, 0);
    std::thread b(client, 1);
    a.join();
    b.join();
    // Which thread wins varies, so only the pair of statuses is checked: one 200 and one 409.
    EXPECT_EQ(std::min(statuses[0], statuses[1]), 200) << "round " << round;
    EXPECT_EQ(std::max(statuses[0], statuses[1]), 409) << "round " << round;
    // The winner's stored scenario is the base of the next round, whose revision must be one
    // higher.
    current = stored.repo().snapshot()->scenarios.front();
    EXPECT_EQ(current.revision, round + 2);
  }
  // One audit entry per successful save: the create and one per round.
  EXPECT_EQ(stored.repo().snapshot()->audit.size(), 21u);
}

}  // namespace
}  // namespace lumakor
