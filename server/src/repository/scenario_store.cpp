// The scenario store: save (create or update), run, archive and restore, each
// one update of the state. Scenarios carry a revision that every operation on
// an existing scenario must quote, so a client working from a stale copy is
// refused instead of overwriting a newer version.
//
// Values handed in and out are plain copies: the lists of the records are
// copy-on-write, so a copy shares no storage that a later change could reach,
// and it keeps a never-set list apart from an empty one just as a JSON round
// trip does.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "json/writer.h"
#include "repository/repository.h"
#include "scenario/errors.h"
#include "scenario/evaluation.h"
#include "scenario/test_events.h"
#include "scenario/validation.h"

namespace lumakor {
namespace {

// At most this many scenarios in all (active and archived), and in each list.
constexpr std::size_t kMaxScenarios = 100;
// The newest runs kept; each carries a copy of its scenario and events.
constexpr std::size_t kMaxRuns = 200;

constexpr std::string_view kArchiveFull =
    "Архив содержит 100 сценариев; восстановите нужный сценарий перед добавлением в архив.";

// findScenario returns the position of the first scenario with `id`.
std::optional<std::size_t> findScenario(const List<Scenario>& scenarios, const std::string& id) {
  auto at = std::find_if(scenarios.begin(), scenarios.end(), [&](const Scenario& s) { return s.id == id; });
  if (at == scenarios.end()) return std::nullopt;
  return static_cast<std::size_t>(at - scenarios.begin());
}

// removeMarkers drops every last-match marker of the scenario `id`.
void removeMarkers(List<ScenarioCursor>& cursors, const std::string& id) {
  auto ofScenario = [&](const ScenarioCursor& cursor) { return cursor.scenarioId == id; };
  if (std::none_of(std::as_const(cursors).begin(), std::as_const(cursors).end(), ofScenario)) return;
  std::erase_if(cursors.mutableItems(), ofScenario);
}

// findMarker returns the marker written for this scenario, revision and camera.
const ScenarioCursor* findMarker(const List<ScenarioCursor>& cursors, const Scenario& s) {
  auto at = std::find_if(cursors.begin(), cursors.end(), [&](const ScenarioCursor& cursor) {
    return cursor.scenarioId == s.id && cursor.revision == s.revision && cursor.cameraId == s.cameraId;
  });
  return at == cursors.end() ? nullptr : &*at;
}

std::string revisionText(std::int64_t revision) { return "revision=" + std::to_string(revision); }

bool producedPlan(const ScenarioRun& run) {
  return run.disposition == "planned" || run.disposition == "review_required";
}

}  // namespace

Result<Scenario> Repository::saveScenario(const Scenario& scenario) {
  Scenario stored;
  Status status = update([&](State& state) -> Status {
    Scenario s = scenario;
    if (Status valid = validateScenario(s, state.cameras); !valid.ok()) return valid;
    if (!s.id.empty()) {
      std::optional<std::size_t> at = findScenario(state.scenarios, s.id);
      if (!at) return Error::notFound();
      std::int64_t previous = std::as_const(state.scenarios)[*at].revision;
      if (previous != s.revision) return errScenarioRevision();
      s.revision = previous + 1;
      state.scenarios[*at] = s;
      removeMarkers(state.scenarioCursors, s.id);
      state.audit.push_back(
          audit("scenario.update", s.id, revisionText(previous), revisionText(s.revision) + "; simulation_only"));
    } else {
      if (s.revision != 0) return errScenarioRevision();
      if (state.scenarios.size() + state.archivedScenarios.size() >= kMaxScenarios) return errScenarioLimit();
      s.id = newID("scenario-");
      s.revision = 1;
      state.scenarios.push_back(s);
      state.audit.push_back(audit("scenario.create", s.id, "", revisionText(1) + "; simulation_only"));
    }
    stored = std::move(s);
    return {};
  });
  if (!status.ok()) return status.error();
  return stored;
}

Result<ScenarioRun> Repository::runScenario(const std::string& id, std::int64_t revision,
                                            const List<ScenarioEvent>& events) {
  ScenarioRun result;
  Status status = update([&](State& state) -> Status {
    std::optional<std::size_t> at = findScenario(state.scenarios, id);
    if (!at) return Error::notFound();
    Scenario s = std::as_const(state.scenarios)[*at];
    if (s.revision != revision) return errScenarioRevision();
    if (Status valid = validateScenario(s, state.cameras); !valid.ok()) return valid;
    if (Status valid = validateScenarioEvents(events, state.cameras); !valid.ok()) return valid;

    ScenarioRun run = evaluateScenario(s, events, findMarker(state.scenarioCursors, s));
    // The repeat pause runs from the last run that produced a plan.
    if (producedPlan(run)) {
      removeMarkers(state.scenarioCursors, id);
      state.scenarioCursors.push_back({id, revision, s.cameraId, run.matchedAt});
    }
    state.scenarioRuns.push_back(run);
    if (state.scenarioRuns.size() > kMaxRuns) {
      auto& runs = state.scenarioRuns.mutableItems();
      runs.erase(runs.begin(), runs.end() - kMaxRuns);
    }
    state.audit.push_back(audit("scenario.simulate", id, revisionText(revision),
                                run.disposition + "; " + run.id + "; delivery_disabled"));
    result = std::move(run);
    return {};
  });
  if (!status.ok()) return status.error();
  return result;
}

Status Repository::archiveScenario(const std::string& id, std::int64_t revision) {
  return update([&](State& state) -> Status {
    std::optional<std::size_t> at = findScenario(state.scenarios, id);
    if (!at) return Error::notFound();
    const Scenario s = std::as_const(state.scenarios)[*at];
    if (s.revision != revision) return errScenarioRevision();
    if (state.archivedScenarios.size() >= kMaxScenarios) return invalidScenario(std::string(kArchiveFull));
    state.audit.push_back(audit("scenario.archive", id, json::toJson(s), "removed_from_active_rules; simulation_only"));
    state.archivedScenarios.push_back(s);
    state.scenarios.erase(std::as_const(state.scenarios).begin() + static_cast<std::ptrdiff_t>(*at));
    removeMarkers(state.scenarioCursors, id);
    return {};
  });
}

Result<Scenario> Repository::restoreScenario(const std::string& id, std::int64_t revision) {
  Scenario restored;
  Status status = update([&](State& state) -> Status {
    std::optional<std::size_t> at = findScenario(state.archivedScenarios, id);
    if (!at) return Error::notFound();
    Scenario s = std::as_const(state.archivedScenarios)[*at];
    if (s.revision != revision) return errScenarioRevision();
    if (state.scenarios.size() >= kMaxScenarios) return errScenarioLimit();
    s.revision = revision + 1;
    s.enabled = false;
    if (Status valid = validateScenario(s, state.cameras); !valid.ok()) return valid;
    state.scenarios.push_back(s);
    state.archivedScenarios.erase(std::as_const(state.archivedScenarios).begin() + static_cast<std::ptrdiff_t>(*at));
    state.audit.push_back(
        audit("scenario.restore", id, "archived; " + revisionText(revision), "disabled; " + revisionText(s.revision)));
    restored = std::move(s);
    return {};
  });
  if (!status.ok()) return status.error();
  return restored;
}

}  // namespace lumakor
