/*
 * Turns one scenario and one batch of test events into a stored simulation run. evaluateScenario
 * first fills the run's identity, time and snapshots. For an enabled scenario it then asks
 * matchingScenarioEvents for the firing event or chain and checks the latest matched instant
 * against the stored last-match marker through blockedByMarker. The disposition chosen there also
 * sets the status that every planned action carries, so the action list is built even when nothing
 * matched.
 */
#include "scenario/evaluation.h"

#include <string>
#include <string_view>

#include "scenario/matching.h"
#include "time/rfc3339.h"

namespace lumakor {
namespace {

constexpr std::string_view kInactive = "Сценарий выключен; действия подавлены.";
constexpr std::string_view kCooldown =
    "Условия совпали, но повтор подавлен паузой либо время события не новее предыдущего срабатывания.";
constexpr std::string_view kReviewRequired =
    "Условия совпали. Перед действиями требуется проверка оператором; это план, а не выполненные команды.";
constexpr std::string_view kPlanned =
    "Условия совпали. Построен тестовый план действий; отправка и управление устройствами отключены.";

constexpr std::string_view kSuppressed = "suppressed";
constexpr std::string_view kAwaitingReview = "awaiting_review";
constexpr std::string_view kSimulated = "simulated";

// blockedByMarker: the match at `matchedAt` is not newer than the marker or
// comes less than the repeat pause after it. Which marker is this scenario's
// (its revision and camera included) the store decides when it finds it. An
// unreadable marker time blocks nothing.
bool blockedByMarker(const Scenario& s, const Timestamp& matchedAt, const ScenarioCursor* cursor) {
  // With no marker nothing has fired before, so neither the order check nor the pause applies.
  if (cursor == nullptr) return false;
  auto previous = parseRfc3339(cursor->matchedAt);
  if (!previous) return false;
  // Example: the previous match is at 10:00:00 and cooldownSeconds is 60, so pauseEnds is
  // 10:01:00. A match at 10:00:30 is blocked and one at 10:01:00 is not.
  const Timestamp pauseEnds{previous->seconds + s.cooldownSeconds, previous->nanos, 0};
  // The first comparison blocks a match at or before the previous one even when cooldownSeconds is
  // 0, where pauseEnds equals the previous instant.
  return compareInstants(matchedAt, *previous) <= 0 || compareInstants(matchedAt, pauseEnds) < 0;
}

}  // namespace

ScenarioRun evaluateScenario(const Scenario& s, const List<ScenarioEvent>& events, const ScenarioCursor* cursor,
                             const RunSources& sources) {
  ScenarioRun run;
  run.id = sources.newId("run-");
  run.createdAt = formatRfc3339Nano(sources.now());
  run.scenarioId = s.id;
  run.scenarioName = s.name;
  run.revision = s.revision;
  run.cameraId = s.cameraId;
  run.matchedEventIds = List<std::string>::emptyList();
  // This stays "no_match" only when the scenario is enabled and matching found nothing; the
  // reasons then come from matching.
  run.disposition = "no_match";
  run.reasons = List<std::string>::emptyList();
  run.actions = List<ScenarioPlannedAction>::emptyList();
  run.simulated = true;
  run.scenarioSnapshot = s;
  run.inputEvents = events;

  // "suppressed" stays the action status for inactive, no_match and cooldown runs; only
  // review_required and planned change it.
  std::string_view status = kSuppressed;
  if (!s.enabled) {
    run.disposition = "inactive";
    run.reasons.emplace_back(kInactive);
  } else {
    ScenarioMatch match = matchingScenarioEvents(s, events);
    // Matching leaves its reasons empty whenever it matched, so these are only the explanations of
    // a miss.
    for (std::string& reason : match.reasons) run.reasons.push_back(std::move(reason));
    if (!match.matched.empty()) {
      // The matched list is chronological, so its last event gives the instant that is recorded
      // and compared with the marker.
      const Timestamp& matchedAt = match.matched.back().at;
      run.matched = true;
      run.matchedAt = formatRfc3339Nano(matchedAt);
      for (const TimedScenarioEvent& e : match.matched) run.matchedEventIds.push_back(e.event.id);
      if (blockedByMarker(s, matchedAt, cursor)) {
        run.disposition = "cooldown";
        run.reasons.emplace_back(kCooldown);
      } else if (s.requireReview) {
        run.disposition = "review_required";
        run.reasons.emplace_back(kReviewRequired);
        status = kAwaitingReview;
      } else {
        run.disposition = "planned";
        run.reasons.emplace_back(kPlanned);
        status = kSimulated;
      }
    }
  }

  // One planned action is produced per scenario action whatever the disposition; only its status
  // tells whether it would have run.
  for (const ScenarioAction& action : s.actions) {
    run.actions.push_back({action.id, action.type, action.target, std::string(status)});
  }
  return run;
}

}  // namespace lumakor
