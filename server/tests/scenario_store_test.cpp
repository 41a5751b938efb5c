/*
 * Tests the repository's scenario operations directly: saving (create or update by revision),
 * running a batch of events, archiving and restoring. Each test writes a state file through
 * StoredState, runs an operation and inspects repo.snapshot(): the active and archived lists,
 * revision, enabled flag, the scenario's cursor marker, the last audit entry and the stored runs.
 * Every refused operation must leave the state file byte for byte unchanged. The lifecycle test's
 * steps share one scenario id and run in order, so each expected revision assumes all earlier
 * successful steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <string>

#include "json/writer.h"
#include "repository/repository.h"
#include "scenario_samples.h"

namespace lumakor {
namespace {

using samples::event;
using samples::StoredState;

// The refusal message when the archive already holds 100 scenarios.
const std::string kArchiveFull =
    "Архив содержит 100 сценариев; восстановите нужный сценарий перед добавлением в архив.";

// quoting returns the stored scenario `id` with its texts as a client would send them back.
Scenario quoting(const State& state, const std::string& id, std::int64_t revision) {
  // Looks only in the active list; when the id is absent it returns a fresh sample with that id,
  // so updates of unknown or archived scenarios can still be attempted.
  for (const Scenario& s : state.scenarios) {
    if (s.id == id) {
      Scenario copy = s;
      copy.revision = revision;
      return copy;
    }
  }
  Scenario unknown = samples::scenario();
  unknown.id = id;
  unknown.revision = revision;
  return unknown;
}

TEST(ScenarioStore, OneScenarioThroughItsLife) {
  StoredState stored;
  Repository& repo = stored.repo();
  std::string id;  // set by the create

  // After a failed step only the error kind and the unchanged file are checked; the remaining
  // fields are read only after success.
  struct Step {
    const char* what;
    std::function<Status()> operation;
    std::optional<ErrorKind> error;
    // Expected afterwards; unchecked after a failure, when the state file must be unchanged.
    const char* list;  // "active" or "archived"
    std::int64_t revision;
    bool enabled;
    const char* marker;  // matchedAt of the scenario's marker, "" for none
    const char* action;
    const char* before;  // "{scenario}": the archived scenario as JSON
    const char* after;   // "{run}": the id of the last stored run
  };
  // The first call creates and records the new id; later calls resend the stored scenario with the
  // given revision.
  auto save = [&](std::int64_t revision) {
    // revision is captured by value and the rest by reference, so steps built before the create
    // still see the id it sets.
    return [&, revision] {
      Scenario s = id.empty() ? samples::scenario() : quoting(*repo.snapshot(), id, revision);
      Result<Scenario> saved = repo.saveScenario(s);
      if (saved.ok() && id.empty()) id = saved.value().id;
      return saved.status();
    };
  };
  // Revision 3 matches the archived scenario, so the notFound result shows that archived scenarios
  // cannot be updated, not a revision mismatch.
  auto saveArchived = [&] {
    Scenario s = samples::scenario();
    s.id = id;
    s.revision = 3;
    return repo.saveScenario(s).status();
  };
  // Each run sends one event at the given time.
  auto run = [&](std::int64_t revision, const char* at) {
    return [&, revision, at] { return repo.runScenario(id, revision, {event("e1", at)}).status(); };
  };
  auto archive = [&](std::int64_t revision) { return [&, revision] { return repo.archiveScenario(id, revision); }; };
  auto restore = [&](std::int64_t revision) {
    return [&, revision] { return repo.restoreScenario(id, revision).status(); };
  };
  // 30 s apart, within the sample's 60 s cooldown, so the run at t30 after a planned run at t0 is
  // a cooldown.
  const char* t0 = "2026-10-24T10:00:00+10:00";
  const char* t30 = "2026-10-24T10:00:30+10:00";
  // A planned run sets the marker to its event time; an update or archive clears it, so the same
  // time plans again after an update. Restore adds one to the revision and disables the scenario,
  // and a disabled run is "inactive" and sets no marker.
  const Step steps[] = {
      {"create", save(0), {}, "active", 1, true, "", "scenario.create", "", "revision=1; simulation_only"},
      {"update", save(1), {}, "active", 2, true, "", "scenario.update", "revision=1", "revision=2; simulation_only"},
      {"stale update", save(1), ErrorKind::scenarioRevision},
      {"planned run",
       run(2, t0),
       {},
       "active",
       2,
       true,
       t0,
       "scenario.simulate",
       "revision=2",
       "planned; {run}; delivery_disabled"},
      {"run within the pause",
       run(2, t30),
       {},
       "active",
       2,
       true,
       t0,
       "scenario.simulate",
       "revision=2",
       "cooldown; {run}; delivery_disabled"},
      {"stale run", run(1, t30), ErrorKind::scenarioRevision},
      {"update clears the marker",
       save(2),
       {},
       "active",
       3,
       true,
       "",
       "scenario.update",
       "revision=2",
       "revision=3; simulation_only"},
      {"same event time plans again",
       run(3, t0),
       {},
       "active",
       3,
       true,
       t0,
       "scenario.simulate",
       "revision=3",
       "planned; {run}; delivery_disabled"},
      {"stale archive", archive(2), ErrorKind::scenarioRevision},
      {"archive",
       archive(3),
       {},
       "archived",
       3,
       true,
       "",
       "scenario.archive",
       "{scenario}",
       "removed_from_active_rules; simulation_only"},
      {"update of an archived scenario", saveArchived, ErrorKind::notFound},
      {"run of an archived scenario", run(3, t0), ErrorKind::notFound},
      {"archive twice", archive(3), ErrorKind::notFound},
      {"stale restore", restore(2), ErrorKind::scenarioRevision},
      {"restore",
       restore(3),
       {},
       "active",
       4,
       false,
       "",
       "scenario.restore",
       "archived; revision=3",
       "disabled; revision=4"},
      {"restore twice", restore(4), ErrorKind::notFound},
      {"disabled run",
       run(4, t0),
       {},
       "active",
       4,
       false,
       "",
       "scenario.simulate",
       "revision=4",
       "inactive; {run}; delivery_disabled"},
  };

  for (const Step& step : steps) {
    // Captured first, so a refused step can be checked for leaving the file unchanged.
    std::string fileBefore = stored.fileText();
    Status status = step.operation();
    if (step.error) {
      ASSERT_FALSE(status.ok()) << step.what;
      EXPECT_EQ(status.error().kind(), *step.error) << step.what;
      EXPECT_EQ(stored.fileText(), fileBefore) << step.what << ": a refused operation changes nothing";
      continue;
    }
    ASSERT_TRUE(status.ok()) << step.what << ": " << status.error().message();
    std::shared_ptr<const State> state = repo.snapshot();
    // Only one scenario exists, so whichever list the step names must hold it and the other must
    // be empty.
    const List<Scenario>& list = std::string(step.list) == "active" ? state->scenarios : state->archivedScenarios;
    const List<Scenario>& other = std::string(step.list) == "active" ? state->archivedScenarios : state->scenarios;
    ASSERT_EQ(list.size(), 1u) << step.what;
    EXPECT_TRUE(other.empty()) << step.what;
    const Scenario& s = list.front();
    EXPECT_EQ(s.id, id) << step.what;
    EXPECT_EQ(s.revision, step.revision) << step.what;
    EXPECT_EQ(s.enabled, step.enabled) << step.what;

    std::string marker;
    // At most one cursor may exist, for this scenario, at its current revision.
    for (const ScenarioCursor& cursor : state->scenarioCursors) {
      EXPECT_EQ(cursor.scenarioId, id) << step.what;
      EXPECT_TRUE(marker.empty()) << step.what << ": one marker per scenario";
      marker = cursor.matchedAt;
      EXPECT_EQ(cursor.revision, s.revision) << step.what;
    }
    EXPECT_EQ(marker, step.marker) << step.what;

    std::string before = step.before;
    if (before == "{scenario}") before = json::toJson(s);
    std::string after = step.after;
    // 5 is the length of "{run}", replaced by the id of the newest run.
    if (auto at = after.find("{run}"); at != std::string::npos) after.replace(at, 5, state->scenarioRuns.back().id);
    const AuditEntry& entry = state->audit.back();
    EXPECT_EQ(entry.action, step.action) << step.what;
    EXPECT_EQ(entry.targetId, id) << step.what;
    EXPECT_EQ(entry.before, before) << step.what;
    EXPECT_EQ(entry.after, after) << step.what;
  }
  EXPECT_TRUE(std::regex_match(id, std::regex("scenario-[0-9a-f]{24}"))) << id;
  // The nine successful steps are: create, update, two runs, update, run, archive, restore and the
  // disabled run; four of them are runs.
  EXPECT_EQ(repo.snapshot()->audit.size(), 9u);  // one entry per successful step
  EXPECT_EQ(repo.snapshot()->scenarioRuns.size(), 4u);
}

// A scenario without an id but with a revision is refused as a revision conflict, and validation
// rejects an invalid one before anything is stored.
TEST(ScenarioStore, CreateRefusesARevisionAndValidatesFirst) {
  StoredState stored;
  Scenario withRevision = samples::scenario();
  withRevision.revision = 3;
  EXPECT_TRUE(stored.repo().saveScenario(withRevision).error().is(ErrorKind::scenarioRevision));

  Scenario invalid = samples::scenario();
  invalid.name = "A";
  Result<Scenario> refused = stored.repo().saveScenario(invalid);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().is(ErrorKind::scenarioValidation));

  // What is stored and returned is normalised, and shares nothing with the caller.
  Scenario spaced = samples::scenario();
  spaced.name = "  Дым  ";
  Result<Scenario> saved = stored.repo().saveScenario(spaced);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().name, "Дым");
  // The stored form trims the name and holds an explicit empty plate list; the caller's own object
  // keeps its spaces.
  EXPECT_EQ(saved.value().conditions.plateNumbers, List<std::string>::emptyList());
  EXPECT_EQ(stored.repo().snapshot()->scenarios.front(), saved.value());
  EXPECT_EQ(spaced.name, "  Дым  ");
}

// stateWith holds `active` and `archived` valid scenarios, ids s-0, s-1, ...
State stateWith(int active, int archived) {
  // The first `active` ids go to the active list and the rest to the archive, all at revision 1.
  State state = samples::state();
  for (int i = 0; i < active + archived; ++i) {
    Scenario s = samples::scenario();
    s.id = "s-" + std::to_string(i);
    s.revision = 1;
    (i < active ? state.scenarios : state.archivedScenarios).push_back(s);
  }
  return state;
}

// Create is capped at 100 scenarios counting the archive, but updates are allowed at the cap.
// Validation runs before the cap, so an invalid create at 60 + 40 gets the validation message. The
// archive holds at most 100, and a restore is refused when 100 are already active.
TEST(ScenarioStore, LimitsOfTheActiveListAndTheArchive) {
  struct Case {
    const char* what;
    int active, archived;
    std::function<Status(Repository&)> operation;
    std::optional<ErrorKind> error;
    const char* message;  // checked for validation errors
  };
  auto create = [](Repository& repo) { return repo.saveScenario(samples::scenario()).status(); };
  // Resends active scenario `id` at revision 1, the revision stateWith gives every scenario.
  auto update = [](const char* id) {
    return [id](Repository& repo) { return repo.saveScenario(quoting(*repo.snapshot(), id, 1)).status(); };
  };
  const Case cases[] = {
      {"create at 60 + 40", 60, 40, create, ErrorKind::scenarioLimit, ""},
      {"create at 60 + 39", 60, 39, create, {}, ""},
      {"update at 60 + 40", 60, 40, update("s-0"), {}, ""},
      {"invalid create at the limit", 60, 40,
       [](Repository& repo) {
         Scenario s = samples::scenario();
         s.actions = {};
         return repo.saveScenario(s).status();
       },
       ErrorKind::scenarioValidation, "Добавьте 1–8 действий."},
      {"archive as the 100th", 1, 99, [](Repository& repo) { return repo.archiveScenario("s-0", 1); }, {}, ""},
      {"archive into a full archive", 1, 100, [](Repository& repo) { return repo.archiveScenario("s-0", 1); },
       ErrorKind::scenarioValidation, kArchiveFull.c_str()},
      {"restore with 100 active", 100, 1, [](Repository& repo) { return repo.restoreScenario("s-100", 1).status(); },
       ErrorKind::scenarioLimit, ""},
      {"restore with 99 active",
       99,
       1,
       [](Repository& repo) { return repo.restoreScenario("s-99", 1).status(); },
       {},
       ""},
  };
  for (const auto& c : cases) {
    StoredState stored(stateWith(c.active, c.archived));
    std::string fileBefore = stored.fileText();
    Status status = c.operation(stored.repo());
    // Successful cases check only the status; refused ones also check the kind, the message for
    // validation errors, and the unchanged file.
    if (!c.error) {
      EXPECT_TRUE(status.ok()) << c.what << ": " << (status.ok() ? "" : status.error().message());
      continue;
    }
    ASSERT_FALSE(status.ok()) << c.what;
    EXPECT_EQ(status.error().kind(), *c.error) << c.what;
    if (*c.error == ErrorKind::scenarioValidation) {
      EXPECT_EQ(status.error().message(), c.message) << c.what;
    }
    EXPECT_EQ(stored.fileText(), fileBefore) << c.what;
  }
}

// With 200 runs already stored, a new run drops the oldest (run-old-0) and is appended at the end,
// keeping 200.
TEST(ScenarioStore, KeepsTheNewest200Runs) {
  State initial = stateWith(1, 0);
  for (int i = 0; i < 200; ++i) {
    ScenarioRun old;
    old.id = "run-old-" + std::to_string(i);
    initial.scenarioRuns.push_back(old);
  }
  StoredState stored(initial);
  Result<ScenarioRun> run = stored.repo().runScenario("s-0", 1, {event("e1")});
  ASSERT_TRUE(run.ok()) << run.error().message();
  const List<ScenarioRun>& runs = stored.repo().snapshot()->scenarioRuns;
  ASSERT_EQ(runs.size(), 200u);
  EXPECT_EQ(runs.front().id, "run-old-1");
  EXPECT_EQ(runs[198].id, "run-old-199");
  EXPECT_EQ(runs.back(), run.value());
}

// A run is held back only by the marker of its own scenario, revision and
// camera; the first such marker counts, whatever stands before it.
TEST(ScenarioStore, OnlyTheMarkerOfTheScenarioItsRevisionAndCameraHoldsARunBack) {
  // The marker's time equals the event's, so a marker that applies gives "cooldown" and any other
  // leaves the run "planned".
  const std::string at = "2026-10-24T10:00:00+10:00";  // the time of the run's event: not newer
  struct Case {
    const char* what;
    std::vector<ScenarioCursor> markers;
    const char* disposition;
  };
  const Case cases[] = {
      {"its own marker", {{"s-0", 1, "cam-1", at}}, "cooldown"},
      {"a marker of another revision", {{"s-0", 2, "cam-1", at}}, "planned"},
      {"a marker of another camera", {{"s-0", 1, "cam-2", at}}, "planned"},
      {"a marker of another scenario", {{"s-9", 1, "cam-1", at}}, "planned"},
      {"its own marker after another camera's", {{"s-0", 1, "cam-2", at}, {"s-0", 1, "cam-1", at}}, "cooldown"},
  };
  for (const auto& c : cases) {
    State initial = stateWith(1, 0);
    // Markers are stored as given, in order, so the last case puts another camera's marker first.
    initial.scenarioCursors = List<ScenarioCursor>(c.markers);
    StoredState stored(initial);
    Result<ScenarioRun> run = stored.repo().runScenario("s-0", 1, {event("e1", at)});
    ASSERT_TRUE(run.ok()) << c.what << ": " << run.error().message();
    EXPECT_EQ(run.value().disposition, c.disposition) << c.what;
  }
}

// Both refusals must carry their exact message and leave the file unchanged.
TEST(ScenarioStore, RunsValidateTheStoredScenarioAndTheBatch) {
  State initial = stateWith(1, 0);
  // Per the line's comment, a revision of 1000001 is past the limit, and a run at it is refused
  // with the ID-or-version message.
  initial.scenarios[0].revision = 1000001;  // past the limit: can no longer be run
  // Adds s-1 at revision 1 so the second case reaches the batch check with an empty batch.
  initial.scenarios.push_back(stateWith(2, 0).scenarios[1]);
  StoredState stored(initial);
  struct Case {
    const char* id;
    std::int64_t revision;
    List<ScenarioEvent> events;
    const char* message;
  };
  const Case cases[] = {
      {"s-0", 1000001, {event("e1")}, "Недопустимые ID или версия сценария."},
      {"s-1", 1, {}, "Для проверки требуется 1–64 тестовых события."},
  };
  for (const auto& c : cases) {
    std::string fileBefore = stored.fileText();
    Result<ScenarioRun> run = stored.repo().runScenario(c.id, c.revision, c.events);
    ASSERT_FALSE(run.ok()) << c.id;
    EXPECT_EQ(run.error().message(), c.message);
    EXPECT_EQ(stored.fileText(), fileBefore);
  }
}

}  // namespace
}  // namespace lumakor
