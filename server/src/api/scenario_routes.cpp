// The scenario routes: list, save, simulate, archive and restore. Each
// writing handler decodes its body, calls one operation of the scenario store
// (repository/scenario_store.cpp) and answers its result or scenarioError.

#include "api/scenario_routes.h"

#include <span>
#include <string>
#include <vector>

#include "api/application.h"
#include "http/respond.h"
#include "model/limits.h"
#include "repository/repository.h"
#include "scenario/templates.h"

namespace lumakor {
namespace {

// The body of a simulation: the quoted revision and the test events.
struct SimulateBody {
  // The revision the client last saw; the store compares it with the stored one, and a mismatch
  // comes back as `scenarioRevision`, which is answered with 409.
  std::int64_t revision = 0;
  List<ScenarioEvent> events;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("revision", &SimulateBody::revision), json::field("events", &SimulateBody::events)};
  }
};

// The body of an archive or restore: the quoted revision only.
struct RevisionBody {
  std::int64_t revision = 0;

  static constexpr auto jsonFields() { return std::tuple{json::field("revision", &RevisionBody::revision)}; }
};

// Archiving answers only `{"ok":true}`, whereas restoring answers the restored scenario.
struct ArchiveAnswer {
  bool ok = true;

  static constexpr auto jsonFields() { return std::tuple{json::field("ok", &ArchiveAnswer::ok)}; }
};

// The list answer. Its lists are never null: an empty one is written [].
struct ScenarioListAnswer {
  std::vector<Scenario> archivedScenarios;
  bool deliveryEnabled = false;  // nothing is ever sent: scenarios are only simulated
  std::string mode = "simulation";
  std::vector<ScenarioRun> runs;  // most recently stored first
  std::vector<Scenario> scenarios;
  std::vector<Scenario> templates;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("archivedScenarios", &ScenarioListAnswer::archivedScenarios),
                      json::field("deliveryEnabled", &ScenarioListAnswer::deliveryEnabled),
                      json::field("mode", &ScenarioListAnswer::mode),
                      json::field("runs", &ScenarioListAnswer::runs),
                      json::field("scenarios", &ScenarioListAnswer::scenarios),
                      json::field("templates", &ScenarioListAnswer::templates)};
  }
};
// Keys must stay in ascending order; the build fails otherwise.
static_assert(json::keysAscending<ScenarioListAnswer>());

constexpr std::string_view kRevisionConflict = "Сценарий уже изменён. Обновите список перед сохранением или проверкой.";
constexpr std::string_view kNotFound = "Сценарий не найден.";
constexpr std::string_view kPersistenceFailed = "Не удалось сохранить операцию.";

}  // namespace

// Error kinds are tested one after another, and any kind not listed falls through to 500. The
// limit message is composed from `limits::kMaxScenarios` at run time, so changing that constant
// changes the text. A validation error keeps the store's own message, so the client sees the exact
// reason.
http::Response scenarioError(const Error& error) {
  if (error.is(ErrorKind::scenarioRevision)) return http::fail(409, "scenario_revision_conflict", kRevisionConflict);
  if (error.is(ErrorKind::notFound)) return http::fail(404, "scenario_not_found", kNotFound);
  if (error.is(ErrorKind::scenarioLimit)) {
    return http::fail(
        400, "scenario_limit",
        "В демонстрации допускается не более " + std::to_string(limits::kMaxScenarios) + " сценариев, включая архив.");
  }
  if (error.is(ErrorKind::scenarioValidation)) return http::fail(400, "invalid_scenario", error.message());
  return http::fail(500, "persistence_failed", kPersistenceFailed);
}

// The key carries no site scope because this answer is the same for every request on a given
// state, so one body per state is kept.
std::optional<http::Response> application::listScenarios(const http::Request&, http::Building building) const {
  std::shared_ptr<const State> state = repo.snapshot();
  // The closure reads the same `state` that `get` caches the body under, so the bytes always match
  // the state they are stored for.
  auto body = prepared.get(repo, state, "scenarios", building, [&]() -> Result<http::PreparedBody> {
    ScenarioListAnswer answer;
    answer.scenarios.assign(state->scenarios.begin(), state->scenarios.end());
    answer.archivedScenarios.assign(state->archivedScenarios.begin(), state->archivedScenarios.end());
    std::span<const ScenarioRun> runs = state->scenarioRuns.items();
    // Reversing the stored sequence puts the most recently stored run first in the answer.
    answer.runs.assign(runs.rbegin(), runs.rend());
    // Templates come from the cameras, and the body is rebuilt for each new state, so camera
    // changes show up in them.
    answer.templates = scenarioTemplates(state->cameras);
    return http::PreparedBody{.head = http::respond(200, answer).body};
  });
  // A null body arises only under `Building::never` when nothing is ready; nullopt hands the
  // request to a reader.
  if (!body.value()) return std::nullopt;
  return http::respondPrepared(200, std::move(body).value());
}

http::Response application::saveScenario(const http::Request& request, Repository& store) const {
  Scenario body;
  if (auto refusal = http::decode(request, body)) return *refusal;
  // Decided from the body as sent, before the save: an empty id means a new scenario (201), any
  // other id an update (200).
  bool creating = body.id.empty();
  Result<Scenario> saved = store.saveScenario(body);
  if (!saved.ok()) return scenarioError(saved.error());
  return http::respond(creating ? 201 : 200, saved.value());
}

http::Response application::simulateScenario(const http::Request& request, Repository& store) const {
  SimulateBody body;
  if (auto refusal = http::decode(request, body)) return *refusal;
  // The id comes from the path and the revision from the body; the store checks both before it
  // records the run.
  Result<ScenarioRun> run = store.runScenario(request.pathValue("id"), body.revision, body.events);
  if (!run.ok()) return scenarioError(run.error());
  return http::respond(200, run.value());
}

http::Response application::archiveScenario(const http::Request& request, Repository& store) const {
  RevisionBody body;
  if (auto refusal = http::decode(request, body)) return *refusal;
  // Archiving yields only a `Status`, so the answer carries no scenario.
  Status archived = store.archiveScenario(request.pathValue("id"), body.revision);
  if (!archived.ok()) return scenarioError(archived.error());
  return http::respond(200, ArchiveAnswer{});
}

http::Response application::restoreScenario(const http::Request& request, Repository& store) const {
  RevisionBody body;
  if (auto refusal = http::decode(request, body)) return *refusal;
  Result<Scenario> restored = store.restoreScenario(request.pathValue("id"), body.revision);
  if (!restored.ok()) return scenarioError(restored.error());
  return http::respond(200, restored.value());
}

}  // namespace lumakor
