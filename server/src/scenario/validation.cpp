/*
 * Validates a scenario and normalises its texts in place. validateScenario runs four stages in a
 * fixed order: texts, identity, camera and trigger; then the plate list; then the schedule; then
 * the actions. It returns the first refusal. The header stage trims before it measures, and the
 * plate stage rewrites the list in normalised, deduplicated form, so a scenario that passes is
 * stored in that form. The shared helpers below are also used by matching, templates and the
 * test-event check.
 */
#include "scenario/validation.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/limits.h"
#include "scenario/errors.h"
#include "scenario/time_zones.h"
#include "text/text.h"

namespace lumakor {

// Each action type has exactly one logical target, and validateActions requires the action's
// target to equal it. device_on and device_off share relay-01, which is why they may not appear
// together.
const std::map<std::string_view, std::string_view> scenarioTargets = {
    {"alarm", "control-room"},         {"push", "ops-mobile"}, {"telegram", "security-telegram"},
    {"whatsapp", "security-whatsapp"}, {"siren", "siren-01"},  {"device_on", "relay-01"},
    {"device_off", "relay-01"},
};

namespace {

// The refusals, one per rule, in the order the rules are checked.
constexpr std::string_view kBadTexts =
    "Название: 2–100 символов, описание: до 600, зона и объект: до 80; управляющие символы запрещены.";
constexpr std::string_view kBadIdentity = kInvalidScenarioIdentity;
constexpr std::string_view kUnknownCamera = "Выберите существующую камеру.";
constexpr std::string_view kBadMode = "Режим события: any или sequence.";
constexpr std::string_view kBadTrigger = "Выберите 1–8 событий и окно 1–3600 секунд.";
constexpr std::string_view kBadSequence = "Для последовательности нужны минимум два события и конкретный объект.";
constexpr std::string_view kBadEventType = "Неизвестный или повторный тип события.";
constexpr std::string_view kBadThresholds = "Порог: 0–1, длительность: 0–3600 секунд, пауза повторов: 0–86400 секунд.";
constexpr std::string_view kTooManyPlates = "Допускается не более 50 автомобильных номеров.";
constexpr std::string_view kBadPlate = "Автомобильный номер должен содержать 1–20 символов после нормализации.";
constexpr std::string_view kPlatesWithoutPlateEvent =
    "Список номеров применяется только к событию распознавания номера.";
constexpr std::string_view kNoExplicitZone = "Укажите явную временную зону IANA.";
constexpr std::string_view kUnknownZone = "Временная зона IANA не найдена.";
constexpr std::string_view kBadStart = "Начало расписания должно быть HH:mm.";
constexpr std::string_view kBadEnd = "Конец расписания должен быть HH:mm.";
constexpr std::string_view kNoDays = "Выберите дни расписания.";
constexpr std::string_view kBadDays = "Дни расписания: уникальные числа 0–6.";
constexpr std::string_view kBadActionCount = "Добавьте 1–8 действий.";
constexpr std::string_view kBadAction =
    "Недопустимое или повторное действие. Разрешены только заданные логические получатели без адресов и секретов.";
constexpr std::string_view kDeviceOnAndOff = "Нельзя одновременно включить и выключить одно устройство.";

// Wraps a fixed refusal text into the scenarioValidation error that the HTTP layer shows
// unchanged.
Error refuse(std::string_view message) { return invalidScenario(std::string(message)); }

// Only ASCII letters, digits, '-' and '_'; any other byte, including UTF-8 letters, fails.
bool isAsciiIdCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool contains(const List<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void trimInPlace(std::string& value) { value = std::string(text::trimSpace(value)); }

// Rules 1 to 9: texts, identity, camera and trigger.
Status validateHeader(Scenario& s, const List<Camera>& cameras) {
  // Trimming comes before the length checks, so surrounding spaces neither count toward a limit
  // nor remain stored.
  trimInPlace(s.name);
  trimInPlace(s.description);
  trimInPlace(s.zone);
  trimInPlace(s.objectId);
  if (!limits::validText(s.name, limits::kScenarioName) ||
      !limits::validText(s.description, limits::kScenarioDescription) ||
      !limits::validText(s.zone, limits::kScenarioZone) || !limits::validText(s.objectId, limits::kScenarioObjectId)) {
    return refuse(kBadTexts);
  }
  // An empty id passes here; a non-empty one must be well-formed, and the revision must be within
  // range in either case.
  if ((!s.id.empty() && !validScenarioID(s.id)) || !limits::within(s.revision, limits::kScenarioRevision)) {
    return refuse(kBadIdentity);
  }
  if (!knownCamera(cameras, s.cameraId)) return refuse(kUnknownCamera);

  const ScenarioTrigger& trigger = s.trigger;
  bool sequence = trigger.mode == "sequence";
  if (trigger.mode != "any" && !sequence) return refuse(kBadMode);
  if (!limits::within(trigger.eventTypes.size(), limits::kTriggerEvents) ||
      !limits::within(trigger.withinSeconds, limits::kWithinSeconds)) {
    return refuse(kBadTrigger);
  }
  // A sequence needs a concrete object because findSequence chains only events that carry both a
  // track id and an object id.
  if (sequence && (trigger.eventTypes.size() < 2 || s.objectId.empty())) return refuse(kBadSequence);
  std::set<std::string_view> seen;
  for (const std::string& type : trigger.eventTypes) {
    // A sequence may wait for the same type more than once.
    if (!isScenarioEvent(type) || (!seen.insert(type).second && !sequence)) return refuse(kBadEventType);
  }

  const ScenarioConditions& conditions = s.conditions;
  if (!limits::within(conditions.minConfidence, limits::kMinConfidence) ||
      !limits::within(conditions.minDurationSeconds, limits::kMinDurationSeconds) ||
      !limits::within(s.cooldownSeconds, limits::kCooldownSeconds)) {
    return refuse(kBadThresholds);
  }
  return {};
}

// Rules 10 to 12: the plate list, normalised in place.
Status validatePlates(Scenario& s) {
  // The const view only reads the list; the list is replaced as a whole at 866 after the loop
  // ends.
  const List<std::string>& given = std::as_const(s.conditions.plateNumbers);
  if (given.size() > limits::kMaxPlates) return refuse(kTooManyPlates);
  std::vector<std::string> kept;
  for (const std::string& entry : given) {
    // For example, "ab 12-3" becomes "AB123": the space and hyphen are dropped and the letters
    // upper-cased before the length check.
    std::string plate = normalizePlate(entry);
    if (!limits::validText(plate, limits::kPlate)) return refuse(kBadPlate);
    // Duplicates are judged after normalisation, so "ab-123" and "AB123" keep one entry, in
    // first-seen order.
    if (std::find(kept.begin(), kept.end(), plate) == kept.end()) kept.push_back(std::move(plate));
  }
  s.conditions.plateNumbers = List<std::string>(std::move(kept));
  // This check runs after normalisation and uses the trigger types already checked by
  // validateHeader.
  if (!s.conditions.plateNumbers.empty() && !contains(s.trigger.eventTypes, "license_plate")) {
    return refuse(kPlatesWithoutPlateEvent);
  }
  return {};
}

// Rules 13 to 18: the schedule, checked whether or not it is enabled.
Status validateSchedule(const ScenarioSchedule& schedule) {
  // "Local" is refused here with its own message, before the zone lookup runs.
  if (!limits::validText(schedule.timezone, limits::kTimezone) || schedule.timezone == "Local") {
    return refuse(kNoExplicitZone);
  }
  if (!knownTimeZone(schedule.timezone)) return refuse(kUnknownZone);
  if (!minuteOfDay(schedule.start)) return refuse(kBadStart);
  if (!minuteOfDay(schedule.end)) return refuse(kBadEnd);
  // Empty days are refused only for an enabled schedule; a disabled one may have none.
  if (schedule.days.size() > limits::kMaxScheduleDays || (schedule.enabled && schedule.days.empty())) {
    return refuse(kNoDays);
  }
  std::set<std::int64_t> seen;
  for (std::int64_t day : schedule.days) {
    // Each day must be in the weekday range and appear once; a repeated 3 fails the insert.
    if (!limits::within(day, limits::kWeekday) || !seen.insert(day).second) return refuse(kBadDays);
  }
  return {};
}

// Rules 19 to 21: the actions.
Status validateActions(const List<ScenarioAction>& actions) {
  // The count is checked first so that the per-action loop runs only over a list within limits.
  if (!limits::within(actions.size(), limits::kActions)) return refuse(kBadActionCount);
  std::set<std::string_view> ids;
  std::set<std::string_view> types;
  for (const ScenarioAction& action : actions) {
    // The type lookup also rejects unknown types, and one failing condition of several yields the
    // same refusal.
    auto target = scenarioTargets.find(action.type);
    if (target == scenarioTargets.end() || target->second != action.target || !validScenarioID(action.id) ||
        !ids.insert(action.id).second || !types.insert(action.type).second) {
      return refuse(kBadAction);
    }
  }
  // Because each type can appear only once, this tests whether both relay commands are present.
  if (types.count("device_on") != 0 && types.count("device_off") != 0) return refuse(kDeviceOnAndOff);
  { return {}; }
}

}  // namespace

bool isScenarioEvent(std::string_view type) {
  return std::find(scenarioEvents.begin(), scenarioEvents.end(), type) != scenarioEvents.end();
}

// The length is checked before the characters, and both must pass.
bool validScenarioID(std::string_view id) {
  return limits::within(id.size(), limits::kScenarioId) && std::all_of(id.begin(), id.end(), isAsciiIdCharacter);
}

bool knownCamera(const List<Camera>& cameras, std::string_view id) {
  return std::any_of(cameras.begin(), cameras.end(), [&](const Camera& camera) { return camera.id == id; });
}

// Decoding whole UTF-8 code points keeps multi-byte letters intact while hyphens and white space
// are dropped; the upper-casing is done by text::toUpper.
std::string normalizePlate(std::string_view plate) {
  std::string kept;
  for (std::size_t at = 0, length = 0; at < plate.size(); at += length) {
    char32_t c = text::decodeUtf8(plate, at, length);
    if (c != U'-' && !text::isWhiteSpace(c)) kept.append(plate.substr(at, length));
  }
  return text::toUpper(kept);
}

// Only the exact form HH:mm is read: "07:30" gives 450, while "7:30", "24:00" and "07:60" give
// nothing.
std::optional<int> minuteOfDay(std::string_view value) {
  auto digit = [&](std::size_t i) { return value[i] >= '0' && value[i] <= '9' ? value[i] - '0' : -1; };
  if (value.size() != 5 || value[2] != ':') return std::nullopt;
  int h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4);
  if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0) return std::nullopt;
  int hour = h1 * 10 + h2;
  int minute = m1 * 10 + m2;
  if (hour > 23 || minute > 59) return std::nullopt;
  { return hour * 60 + minute; }
}

// Plates are checked after the header because their rule needs the checked trigger types. The
// header's trimming also happens before any later stage.
Status validateScenario(Scenario& s, const List<Camera>& cameras) {
  if (Status header = validateHeader(s, cameras); !header.ok()) return header;
  if (Status plates = validatePlates(s); !plates.ok()) return plates;
  if (Status schedule = validateSchedule(s.conditions.schedule); !schedule.ok()) return schedule;
  { return validateActions(s.actions); }
}

}  // namespace lumakor
