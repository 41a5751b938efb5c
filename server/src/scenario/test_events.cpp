/*
 * Validates a batch of test events before a simulation uses them. validateScenarioEvents checks
 * the batch size, then walks the events in order. For each event it checks the id for form and
 * duplicates, then hands the event to validateEvent. validateEvent checks type and camera, texts,
 * time, then numbers. The first failing rule returns its operator-facing refusal, and the events
 * themselves are never modified.
 */
#include "scenario/test_events.h"

#include <set>
#include <string>

#include "model/limits.h"
#include "scenario/errors.h"
#include "scenario/validation.h"
#include "text/text.h"
#include "time/rfc3339.h"

namespace lumakor {
namespace {

constexpr std::string_view kBadBatchSize = "Для проверки требуется 1–64 тестовых события.";
constexpr std::string_view kBadEventId = "ID тестовых событий должны быть уникальны.";
constexpr std::string_view kUnknownTypeOrCamera = "Неизвестные тип события или камера.";
constexpr std::string_view kBadEventTexts = "Слишком длинные либо недопустимые поля тестового события.";
constexpr std::string_view kBadEventTime = "Время события должно быть RFC3339 с часовым поясом, 2000–2100 год.";
constexpr std::string_view kBadEventNumbers = "Недопустимые порог или длительность тестового события.";

// validEventTime: an RFC 3339 time whose year, read in its own offset, lies
// from 2000 to 2100.
bool validEventTime(std::string_view occurredAt) {
  // parseRfc3339 gives nothing for text without a valid offset, and such a time is refused.
  auto at = parseRfc3339(occurredAt);
  if (!at) return false;
  // The year is taken from the event's own offset. For example, "2000-01-01T00:30:00+03:00" counts
  // as 2000 even though its UTC instant is in 1999.
  std::int64_t year = civilTime(*at).date.year;
  return limits::within(year, limits::kEventYears);
}

Status validateEvent(const ScenarioEvent& e, const List<Camera>& cameras) {
  // Type and camera are checked first, so an event failing several rules reports this refusal.
  if (!isScenarioEvent(e.type) || !knownCamera(cameras, e.cameraId)) {
    return invalidScenario(std::string(kUnknownTypeOrCamera));
  }
  if (!limits::validText(e.zone, limits::kEventZone) || !limits::validText(e.objectId, limits::kEventObjectId) ||
      !limits::validText(e.trackId, limits::kEventTrackId) || !limits::validText(e.plate, limits::kEventPlate)) {
    return invalidScenario(std::string(kBadEventTexts));
  }
  if (!validEventTime(e.occurredAt)) return invalidScenario(std::string(kBadEventTime));
  if (!limits::within(e.confidence, limits::kEventConfidence) ||
      !limits::within(e.durationSeconds, limits::kEventDurationSeconds)) {
    return invalidScenario(std::string(kBadEventNumbers));
  }
  return {};
}

}  // namespace

Status validateScenarioEvents(const List<ScenarioEvent>& events, const List<Camera>& cameras) {
  // The size is checked before any event, so an empty or oversized batch is refused without
  // further checks.
  if (!limits::within(events.size(), limits::kTestEvents)) return invalidScenario(std::string(kBadBatchSize));
  // These views point into `events`, which outlives the set, so no id text is copied.
  std::set<std::string_view> ids;
  for (const ScenarioEvent& e : events) {
    // A malformed id and a repeated id share one refusal; the second event with an id already seen
    // fails the insert.
    if (!validScenarioID(e.id) || !ids.insert(e.id).second) return invalidScenario(std::string(kBadEventId));
    if (Status checked = validateEvent(e, cameras); !checked.ok()) return checked;
  }
  return {};
}

}  // namespace lumakor
