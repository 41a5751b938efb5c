#include "scenario/matching.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "scenario/schedule.h"
#include "scenario/validation.h"

namespace lumakor {
namespace {

constexpr std::string_view kOtherType = "Тип события не входит в условие.";
constexpr std::string_view kOtherCamera = "Событие относится к другой камере.";
constexpr std::string_view kOtherZone = "Событие находится вне заданной зоны.";
constexpr std::string_view kOtherObject = "ID объекта не совпадает с заданным.";
constexpr std::string_view kLowConfidence = "Оценка модели ниже заданного порога.";
constexpr std::string_view kTooShort = "Событие длится меньше заданного времени.";
constexpr std::string_view kUnlistedPlate = "Номер отсутствует в заданном списке.";
constexpr std::string_view kOutsideSchedule = "Событие вне расписания сценария.";
constexpr std::string_view kNothingEligible = "Подходящих событий нет.";
constexpr std::string_view kNoSequence =
    "Не найдена последовательность по времени для одной камеры, одного трека и одного объекта в заданном окне.";

bool listed(const List<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// refusal returns the reason why `e` (read at `at`, absent when its time is
// unreadable) cannot take part, or an empty text when it is eligible.
std::string_view refusal(const Scenario& s, const ScenarioEvent& e, const std::optional<Timestamp>& at) {
  const ScenarioConditions& conditions = s.conditions;
  if (!listed(s.trigger.eventTypes, e.type)) return kOtherType;
  if (e.cameraId != s.cameraId) return kOtherCamera;
  if (!s.zone.empty() && s.zone != e.zone) return kOtherZone;
  if (!s.objectId.empty() && s.objectId != e.objectId) return kOtherObject;
  if (e.confidence < conditions.minConfidence) return kLowConfidence;
  if (e.durationSeconds < conditions.minDurationSeconds) return kTooShort;
  if (e.type == "license_plate" && !conditions.plateNumbers.empty() &&
      !listed(conditions.plateNumbers, normalizePlate(e.plate))) {
    return kUnlistedPlate;
  }
  if (!at || !insideScenarioSchedule(*at, conditions.schedule)) return kOutsideSchedule;
  return {};
}

// sameSubject: two events of one camera, one track and one object.
bool sameSubject(const ScenarioEvent& a, const ScenarioEvent& b) {
  return a.cameraId == b.cameraId && a.trackId == b.trackId && a.objectId == b.objectId;
}

// findSequence tries each event, latest first, as the end of a chain and
// fills the chain backwards, taking for each position the nearest suitable
// earlier event. It never backtracks. Returns the chain in chronological
// order, or nothing.
std::vector<TimedScenarioEvent> findSequence(const Scenario& s, const std::vector<TimedScenarioEvent>& sorted) {
  const List<std::string>& types = s.trigger.eventTypes;
  const std::size_t n = types.size();
  for (std::size_t i = sorted.size(); i-- > 0;) {
    const TimedScenarioEvent& last = sorted[i];
    if (last.event.type != types.back() || last.event.trackId.empty() || last.event.objectId.empty()) continue;
    // Events before this instant are further than the window from `last`;
    // exactly the window apart is still inside.
    const Timestamp windowStart{last.at.seconds - s.trigger.withinSeconds, last.at.nanos, 0};
    std::vector<const TimedScenarioEvent*> chain{&last};
    for (std::size_t j = i; j-- > 0 && chain.size() < n;) {
      const TimedScenarioEvent& previous = sorted[j];
      if (compareInstants(previous.at, windowStart) < 0) break;
      if (previous.event.type == types[n - 1 - chain.size()] && sameSubject(previous.event, last.event) &&
          compareInstants(previous.at, chain.back()->at) < 0) {
        chain.push_back(&previous);
      }
    }
    if (chain.size() == n) {
      std::vector<TimedScenarioEvent> matched;
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) matched.push_back(**it);
      return matched;
    }
  }
  return {};
}

}  // namespace

ScenarioMatch matchingScenarioEvents(const Scenario& s, const List<ScenarioEvent>& events) {
  ScenarioMatch result;
  std::vector<TimedScenarioEvent> eligible;
  for (const ScenarioEvent& e : events) {
    std::optional<Timestamp> at = parseRfc3339(e.occurredAt);
    std::string_view reason = refusal(s, e, at);
    if (reason.empty()) {
      eligible.push_back({e, *at});
    } else if (std::find(result.reasons.begin(), result.reasons.end(), reason) == result.reasons.end()) {
      result.reasons.emplace_back(reason);
    }
  }
  // Equal instants keep their batch order.
  std::stable_sort(eligible.begin(), eligible.end(), [](const TimedScenarioEvent& a, const TimedScenarioEvent& b) {
    return compareInstants(a.at, b.at) < 0;
  });

  if (s.trigger.mode == "sequence") {
    result.matched = findSequence(s, eligible);
    if (result.matched.empty()) result.reasons.emplace_back(kNoSequence);
  } else if (!eligible.empty()) {
    result.matched.push_back(eligible.back());
  } else if (result.reasons.empty()) {
    result.reasons.emplace_back(kNothingEligible);
  }
  if (!result.matched.empty()) result.reasons.clear();
  return result;
}

}  // namespace lumakor
