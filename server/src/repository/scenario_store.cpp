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
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "json/writer.h"
#include "model/limits.h"
#include "repository/repository.h"
#include "scenario/errors.h"
#include "scenario/evaluation.h"
#include "scenario/test_events.h"
#include "scenario/validation.h"
#include "support/counter.h"
#include "support/random.h"

namespace lumakor {
namespace {

// archiveFull is the refusal to archive into a full archive.
std::string archiveFull() {
  return "Архив содержит " + std::to_string(limits::kMaxArchivedScenarios) +
         " сценариев; восстановите нужный сценарий перед добавлением в архив.";
}

// findQuoted returns the position of the first scenario with `id` in `list`,
// provided the caller quoted its current revision.
Result<std::size_t> findQuoted(const List<Scenario>& list, const std::string& id, std::int64_t revision) {
  auto at = std::find_if(list.begin(), list.end(), [&](const Scenario& s) { return s.id == id; });
  if (at == list.end()) return Error::notFound();
  if (at->revision != revision) return errScenarioRevision();
  return static_cast<std::size_t>(at - list.begin());
}

// updateReturning runs `change` as one repository update and hands back the
// value it produced; the value exists only when the update succeeded.
template <class T>
Result<T> updateReturning(Repository& repo, const std::function<Result<T>(State&)>& change) {
  std::optional<T> produced;
  Status status = repo.update([&](State& state) -> Status {
    Result<T> result = change(state);
    if (!result.ok()) return result.error();
    produced = std::move(result).value();
    return {};
  });
  if (!status.ok()) return status.error();
  return std::move(*produced);
}

// removeMarkers drops every last-match marker of the scenario `id`.
void removeMarkers(List<ScenarioCursor>& cursors, const std::string& id) {
  auto ofScenario = [&](const ScenarioCursor& cursor) { return cursor.scenarioId == id; };
  if (std::none_of(std::as_const(cursors).begin(), std::as_const(cursors).end(), ofScenario)) return;
  cursors.erase(std::remove_if(cursors.begin(), cursors.end(), ofScenario), cursors.end());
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
  return updateReturning<Scenario>(*this, [&](State& state) -> Result<Scenario> {
    Scenario s = scenario;
    if (Status valid = validateScenario(s, state.cameras); !valid.ok()) return valid.error();
    if (!s.id.empty()) {
      Result<std::size_t> at = findQuoted(state.scenarios, s.id, s.revision);
      if (!at.ok()) return at.error();
      // The quoted revision passed validation, so it is far below the largest integer.
      std::int64_t previous = s.revision;
      s.revision = previous + 1;
      state.scenarios[at.value()] = s;
      removeMarkers(state.scenarioCursors, s.id);
      state.audit.push_back(
          audit("scenario.update", s.id, revisionText(previous), revisionText(s.revision) + "; simulation_only"));
    } else {
      if (s.revision != 0) return errScenarioRevision();
      if (state.scenarios.size() + state.archivedScenarios.size() >= limits::kMaxScenarios) return errScenarioLimit();
      s.id = newID("scenario-");
      s.revision = 1;
      state.scenarios.push_back(s);
      state.audit.push_back(audit("scenario.create", s.id, "", revisionText(1) + "; simulation_only"));
    }
    return s;
  });
}

Result<ScenarioRun> Repository::runScenario(const std::string& id, std::int64_t revision,
                                            const List<ScenarioEvent>& events) {
  return updateReturning<ScenarioRun>(*this, [&](State& state) -> Result<ScenarioRun> {
    Result<std::size_t> at = findQuoted(state.scenarios, id, revision);
    if (!at.ok()) return at.error();
    Scenario s = std::as_const(state.scenarios)[at.value()];
    if (Status valid = validateScenario(s, state.cameras); !valid.ok()) return valid.error();
    if (Status valid = validateScenarioEvents(events, state.cameras); !valid.ok()) return valid.error();

    ScenarioRun run = evaluateScenario(s, events, findMarker(state.scenarioCursors, s));
    // The repeat pause runs from the last run that produced a plan.
    if (producedPlan(run)) {
      removeMarkers(state.scenarioCursors, id);
      state.scenarioCursors.push_back({id, revision, s.cameraId, run.matchedAt});
    }
    state.scenarioRuns.push_back(run);
    if (state.scenarioRuns.size() > limits::kMaxScenarioRuns) {
      auto& runs = state.scenarioRuns;
      runs.erase(runs.begin(), runs.end() - limits::kMaxScenarioRuns);
    }
    state.audit.push_back(audit("scenario.simulate", id, revisionText(revision),
                                run.disposition + "; " + run.id + "; delivery_disabled"));
    return run;
  });
}

Status Repository::archiveScenario(const std::string& id, std::int64_t revision) {
  return update([&](State& state) -> Status {
    Result<std::size_t> at = findQuoted(state.scenarios, id, revision);
    if (!at.ok()) return at.error();
    if (state.archivedScenarios.size() >= limits::kMaxArchivedScenarios) return invalidScenario(archiveFull());
    const Scenario s = std::as_const(state.scenarios)[at.value()];
    state.audit.push_back(audit("scenario.archive", id, json::toJson(s), "removed_from_active_rules; simulation_only"));
    state.archivedScenarios.push_back(s);
    state.scenarios.erase(std::as_const(state.scenarios).begin() + static_cast<std::ptrdiff_t>(at.value()));
    removeMarkers(state.scenarioCursors, id);
    return {};
  });
}

Result<Scenario> Repository::restoreScenario(const std::string& id, std::int64_t revision) {
  return updateReturning<Scenario>(*this, [&](State& state) -> Result<Scenario> {
    Result<std::size_t> at = findQuoted(state.archivedScenarios, id, revision);
    if (!at.ok()) return at.error();
    if (state.scenarios.size() >= limits::kMaxScenarios) return errScenarioLimit();
    Scenario s = std::as_const(state.archivedScenarios)[at.value()];
    // A revision that cannot be raised (a hand-edited file) is far beyond the
    // largest valid one: it gets the refusal that validation gives such a revision.
    std::optional<std::int64_t> next = nextCount(revision);
    if (!next) return invalidScenario(std::string(kInvalidScenarioIdentity));
    s.revision = *next;
    s.enabled = false;
    if (Status valid = validateScenario(s, state.cameras); !valid.ok()) return valid.error();
    state.scenarios.push_back(s);
    state.archivedScenarios.erase(std::as_const(state.archivedScenarios).begin() +
                                  static_cast<std::ptrdiff_t>(at.value()));
    state.audit.push_back(
        audit("scenario.restore", id, "archived; " + revisionText(revision), "disabled; " + revisionText(s.revision)));
    return s;
  });
}

}  // namespace lumakor
