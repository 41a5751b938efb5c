/*
 * Tests evaluateScenario, which judges a batch of events against a stored scenario and an optional
 * cursor of its last match. It returns a run: a disposition, reasons, a status for each planned
 * action, and copies of the scenario and the events. The cases cover the enabled and review flags,
 * the confidence threshold and the pause measured from the cursor. They also cover stamping id and
 * time through RunSources, and the JSON written for a run without a match.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/writer.h"
#include "scenario/evaluation.h"
#include "scenario_samples.h"

namespace lumakor {
namespace {

using samples::event;

// Reason texts are compared verbatim, so a change of wording in the evaluator must be repeated
// here.
const std::string kInactive = "Сценарий выключен; действия подавлены.";
const std::string kCooldown =
    "Условия совпали, но повтор подавлен паузой либо время события не новее предыдущего срабатывания.";
const std::string kReview =
    "Условия совпали. Перед действиями требуется проверка оператором; это план, а не выполненные команды.";
const std::string kPlanned =
    "Условия совпали. Построен тестовый план действий; отправка и управление устройствами отключены.";

// A stored scenario: two actions, a pause of 60 s.
Scenario stored() {
  // Starts from the sample, so fields not set here, such as the name and the pause, come from it.
  Scenario s = samples::scenario();
  s.id = "scenario-1";
  s.revision = 3;
  s.actions = {{"action-1", "alarm", "control-room"}, {"action-2", "push", "ops-mobile"}};
  return s;
}

// A cursor carrying the id and revision of stored(); the cases vary only its matchedAt.
ScenarioCursor marker(std::string matchedAt) { return {"scenario-1", 3, "cam-1", std::move(matchedAt)}; }

TEST(EvaluateScenario, DispositionsReasonsAndActionStatuses) {
  ScenarioEvent weak = event("weak");
  // A confidence of 0.1 falls below the threshold, so a batch of only these events gives no_match.
  weak.confidence = 0.1;
  struct Case {
    const char* what;
    bool enabled;
    bool requireReview;
    std::vector<ScenarioEvent> events;
    std::optional<ScenarioCursor> cursor;
    const char* disposition;
    std::vector<std::string> reasons;
    const char* status;
  };
  const char* at = "2026-10-24T10:00:00+10:00";
  // With the 60 s pause, a marker 59 s before the event gives cooldown and one exactly 60 s before
  // gives planned. The marker is read as an instant, so the same moment written at Z acts alike. A
  // marker after the event is cooldown, and an unreadable marker acts as if absent. Every action
  // takes a status set by the disposition.
  const Case cases[] = {
      {"disabled", false, false, {event("e1", at)}, {}, "inactive", {kInactive}, "suppressed"},
      {"nothing eligible",
       true,
       false,
       {weak, weak},
       {},
       "no_match",
       {"Оценка модели ниже заданного порога."},
       "suppressed"},
      {"planned", true, false, {event("e1", at)}, {}, "planned", {kPlanned}, "simulated"},
      {"review required", true, true, {event("e1", at)}, {}, "review_required", {kReview}, "awaiting_review"},
      {"59 s after the marker",
       true,
       false,
       {event("e1", at)},
       marker("2026-10-24T09:59:01+10:00"),
       "cooldown",
       {kCooldown},
       "suppressed"},
      {"60 s after the marker",
       true,
       false,
       {event("e1", at)},
       marker("2026-10-24T09:59:00+10:00"),
       "planned",
       {kPlanned},
       "simulated"},
      {"60 s after, marker in UTC",
       true,
       true,
       {event("e1", at)},
       marker("2026-10-23T23:59:00Z"),
       "review_required",
       {kReview},
       "awaiting_review"},
      {"later marker",
       true,
       false,
       {event("e1", at)},
       marker("2026-10-24T11:00:00+10:00"),
       "cooldown",
       {kCooldown},
       "suppressed"},
      {"unreadable marker", true, false, {event("e1", at)}, marker("yesterday"), "planned", {kPlanned}, "simulated"},
  };
  for (const auto& c : cases) {
    Scenario s = stored();
    s.enabled = c.enabled;
    s.requireReview = c.requireReview;
    List<ScenarioEvent> events(c.events);
    ScenarioRun run = evaluateScenario(s, events, c.cursor ? &*c.cursor : nullptr);
    EXPECT_EQ(run.disposition, c.disposition) << c.what;
    EXPECT_EQ(std::vector<std::string>(run.reasons.begin(), run.reasons.end()), c.reasons) << c.what;
    ASSERT_EQ(run.actions.size(), 2u) << c.what;
    EXPECT_EQ(run.actions[0], (ScenarioPlannedAction{"action-1", "alarm", "control-room", c.status})) << c.what;
    EXPECT_EQ(run.actions[1], (ScenarioPlannedAction{"action-2", "push", "ops-mobile", c.status})) << c.what;
    // A run counts as matched when the scenario is enabled and the event is e1, cooldown included.
    // Only the disabled case and the weak-events case are unmatched.
    bool fired = c.enabled && c.events.front().id == "e1";
    EXPECT_EQ(run.matched, fired) << c.what;
    EXPECT_EQ(run.matchedEventIds, fired ? List<std::string>{"e1"} : List<std::string>::emptyList()) << c.what;
    // Runs are always simulated here, and the snapshot and input events must equal what went in.
    EXPECT_TRUE(run.simulated) << c.what;
    EXPECT_EQ(run.scenarioSnapshot, s) << c.what;
    EXPECT_EQ(run.inputEvents, events) << c.what;
  }
}

// With a pause of 0 only the ordering rule is left. An event at the marker's instant, written at
// +10:00 or at Z, is cooldown; one nanosecond later is planned.
TEST(EvaluateScenario, PauseZeroBlocksOnlyWhatIsNotNewer) {
  Scenario s = stored();
  s.cooldownSeconds = 0;
  const ScenarioCursor cursor = marker("2026-10-24T10:00:00+10:00");
  struct Case {
    const char* at;
    const char* disposition;
  };
  const Case cases[] = {{"2026-10-24T10:00:00+10:00", "cooldown"},
                        {"2026-10-24T00:00:00Z", "cooldown"},
                        {"2026-10-24T10:00:00.000000001+10:00", "planned"}};
  for (const auto& c : cases) {
    EXPECT_EQ(evaluateScenario(s, {event("e1", c.at)}, &cursor).disposition, c.disposition) << c.at;
  }
}

TEST(EvaluateScenario, StampsTheRunAndKeepsTheMatchedEventsOffset) {
  struct Case {
    const char* occurredAt;
    const char* matchedAt;
  };
  const Case cases[] = {{"2026-10-24T09:15:00.500+10:00", "2026-10-24T09:15:00.5+10:00"},
                        {"2026-10-24T09:15:00+10:00", "2026-10-24T09:15:00+10:00"},
                        {"2026-10-23T23:15:00+00:00", "2026-10-23T23:15:00Z"}};
  // A fixed clock and id source make id and createdAt predictable. newId is handed the prefix
  // "run-", as the expected id shows, and the 250000000 ns fraction is written as .25.
  const RunSources fixed{
      .now =
          [] {
            return Timestamp{1793000000, 250000000, 0};
          },
      .newId = [](std::string_view prefix) { return std::string(prefix) + "0123456789abcdef01234567"; }};
  for (const auto& c : cases) {
    ScenarioRun run = evaluateScenario(stored(), {event("e1", c.occurredAt)}, nullptr, fixed);
    // matchedAt keeps the matched event's offset and is written with the shortest fraction, with
    // +00:00 becoming Z.
    EXPECT_EQ(run.matchedAt, c.matchedAt);
    EXPECT_EQ(run.id, "run-0123456789abcdef01234567");
    EXPECT_EQ(run.createdAt, "2026-10-26T07:33:20.25Z");
    EXPECT_EQ(run.scenarioId, "scenario-1");
    EXPECT_EQ(run.scenarioName, "Дым в холле");
    EXPECT_EQ(run.revision, 3);
    EXPECT_EQ(run.cameraId, "cam-1");
  }

  // Without a match the JSON has no matchedAt but an empty matchedEventIds.
  Scenario off = stored();
  off.enabled = false;
  std::string json = json::toJson(evaluateScenario(off, {event("e1")}, nullptr));
  EXPECT_EQ(json.find("matchedAt"), std::string::npos);
  // The written fields appear in a fixed order, so matched, matchedEventIds and disposition are
  // adjacent.
  EXPECT_NE(json.find(R"("matched":false,"matchedEventIds":[],"disposition":"inactive")"), std::string::npos);
}

TEST(EvaluateScenario, InputEventsKeepTheBatchOrder) {
  List<ScenarioEvent> events{event("late", "2026-10-24T10:00:05+10:00"), event("early", "2026-10-24T10:00:00+10:00")};
  ScenarioRun run = evaluateScenario(stored(), events, nullptr);
  // inputEvents keeps the order given and is not sorted by time.
  EXPECT_EQ(run.inputEvents, events);
  // matchedEventIds holds only the first listed event, here the later one.
  EXPECT_EQ(run.matchedEventIds, List<std::string>{"late"});
}

}  // namespace
}  // namespace lumakor
