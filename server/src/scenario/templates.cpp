/*
 * Builds the built-in starting scenarios from a static table of per-template differences.
 * buildTemplate lays each TemplateSpec over common start values: a confidence of 0.85, a 30-second
 * window, a 60-second pause and a disabled all-week schedule. It fills every field, so a template
 * can pass validateScenario once it is saved. scenarioNeedsReview sets requireReview from the
 * event types, and here it decides the flag for each template.
 */
#include "scenario/templates.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "scenario/validation.h"
#include "time/demo_time.h"

namespace lumakor {
namespace {

// Event types whose detection is only a guess; any one of them in a trigger turns on
// requireReview.
constexpr std::array<std::string_view, 5> kReviewedEvents = {"object_moved", "object_removed", "fight_candidate",
                                                             "suspected_theft", "person_touching_object"};

// TemplateSpec is what sets one template apart from the common start values.
struct TemplateSpec {
  // Becomes the id suffix, so "fire" gives the id "template-fire".
  std::string_view key;
  std::string_view name;
  std::string_view description;
  std::vector<std::string_view> eventTypes;
  std::vector<std::string_view> actionTypes;
  // Only "touch" overrides this with "sequence". It also sets objectId and two event types, which
  // validateHeader demands of a sequence.
  std::string_view mode = "any";
  std::string_view objectId;
  std::vector<std::string_view> plateNumbers;
  // Two seconds unless a template sets another value. The plate template uses 0, so even a
  // momentary plate read qualifies.
  double minDurationSeconds = 2;
};

// The table is built once on first call and shared by every later request.
const std::vector<TemplateSpec>& templateSpecs() {
  static const std::vector<TemplateSpec> specs = {
      {.key = "fire",
       .name = "Дым или огонь",
       .description = "Проверить поступивший сигнал о дыме или огне и составить план оповещения.",
       .eventTypes = {"smoke", "fire"},
       .actionTypes = {"alarm", "push", "telegram"}},
      {.key = "touch",
       .name = "Подошёл → прикоснулся",
       .description = "Последовательность одного трека у одного объекта. Контакт — предположение модели для "
                      "проверки оператором.",
       .eventTypes = {"person_near_object", "person_touching_object"},
       .actionTypes = {"alarm", "siren", "push"},
       .mode = "sequence",
       .objectId = "exhibit-01"},
      {.key = "object",
       .name = "Перемещение или исчезновение",
       .description = "Предполагаемое перемещение либо исчезновение выбранного объекта; не доказательство кражи.",
       .eventTypes = {"object_moved", "object_removed", "suspected_theft"},
       .actionTypes = {"alarm", "telegram", "whatsapp"},
       .objectId = "parcel-01"},
      {.key = "fight",
       .name = "Возможная драка",
       .description = "Сигнал о возможном конфликте требует проверки человеком.",
       .eventTypes = {"fight_candidate"},
       .actionTypes = {"alarm", "push"}},
      {.key = "plate",
       .name = "Автомобильный номер",
       .description = "Сопоставить номер с заданным списком, затем построить действие для реле.",
       .eventTypes = {"license_plate"},
       .actionTypes = {"alarm", "device_on"},
       .plateNumbers = {"А123ВС125"},
       .minDurationSeconds = 0},
      {.key = "activity",
       .name = "Бег или танцы",
       .description = "Проверить событие активности в выбранной зоне.",
       .eventTypes = {"person_running", "person_dancing"},
       .actionTypes = {"alarm", "push"}},
  };
  return specs;
}

// Copies the views into owned strings; an empty input gives an empty list rather than a missing
// one.
List<std::string> textList(const std::vector<std::string_view>& items) {
  List<std::string> list = List<std::string>::emptyList();
  for (std::string_view item : items) list.emplace_back(item);
  return list;
}

Scenario buildTemplate(const TemplateSpec& spec, const Camera& camera) {
  Scenario s;
  s.id = "template-" + std::string(spec.key);
  // Revision 0 marks a scenario that has never been stored.
  s.revision = 0;
  s.name = spec.name;
  s.description = spec.description;
  s.enabled = true;
  s.cameraId = camera.id;
  // The template inherits the camera's zone, so it filters events by that zone until an operator
  // edits it.
  s.zone = camera.zone;
  s.objectId = spec.objectId;
  s.trigger = {.mode = std::string(spec.mode), .eventTypes = textList(spec.eventTypes), .withinSeconds = 30};
  s.conditions.minConfidence = 0.85;
  s.conditions.minDurationSeconds = spec.minDurationSeconds;
  s.conditions.plateNumbers = textList(spec.plateNumbers);
  // The schedule is off, but its zone, times and days are still filled with valid values because
  // validateSchedule checks them even when disabled.
  s.conditions.schedule = {.enabled = false,
                           .days = {0, 1, 2, 3, 4, 5, 6},
                           .start = "00:00",
                           .end = "00:00",
                           .timezone = std::string(kDemoZoneName)};
  s.actions = List<ScenarioAction>::emptyList();
  for (std::string_view type : spec.actionTypes) {
    // Ids run "action-1", "action-2", … in spec order, so they are unique and well-formed. The
    // target comes from scenarioTargets, which is the only target validateActions accepts for a
    // type. .at throws for a type missing from that map.
    s.actions.push_back({.id = "action-" + std::to_string(s.actions.size() + 1),
                         .type = std::string(type),
                         .target = std::string(scenarioTargets.at(type))});
  }
  s.cooldownSeconds = 60;
  // For example, "touch" includes person_touching_object and gets true, while "fire" gets false.
  s.requireReview = scenarioNeedsReview(s.trigger.eventTypes);
  return s;
}

}  // namespace

// True when at least one listed type is in kReviewedEvents; an empty list gives false.
bool scenarioNeedsReview(const List<std::string>& eventTypes) {
  return std::any_of(eventTypes.begin(), eventTypes.end(), [](const std::string& type) {
    return std::find(kReviewedEvents.begin(), kReviewedEvents.end(), type) != kReviewedEvents.end();
  });
}

std::vector<Scenario> scenarioTemplates(const List<Camera>& cameras) {
  std::vector<Scenario> templates;
  // Without a camera no template can satisfy the known-camera rule, so none is offered.
  if (cameras.empty()) return templates;
  for (const TemplateSpec& spec : templateSpecs()) templates.push_back(buildTemplate(spec, cameras.front()));
  return templates;
}

}  // namespace lumakor
