/*
 * Drives validateScenario through one table of cases, each applying a single edit to a valid
 * sample scenario. For every rule the table holds both a passing boundary value and a refusal with
 * that rule's exact user-facing message. Further tests show that validation trims texts and
 * normalises and de-duplicates plate numbers in the scenario it is given. They also show that it
 * turns a null plate list into an empty one, and that minuteOfDay accepts only strict HH:mm clock
 * times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "scenario/validation.h"
#include "scenario_samples.h"

namespace lumakor {
namespace {

// The expected refusal texts. Each is compared character for character, so any change to a
// validator message must be made here too.
const std::string kTexts =
    "Название: 2–100 символов, описание: до 600, зона и объект: до 80; управляющие символы запрещены.";
const std::string kIdentity = "Недопустимые ID или версия сценария.";
const std::string kCamera = "Выберите существующую камеру.";
const std::string kMode = "Режим события: any или sequence.";
const std::string kTrigger = "Выберите 1–8 событий и окно 1–3600 секунд.";
const std::string kSequence = "Для последовательности нужны минимум два события и конкретный объект.";
const std::string kEventType = "Неизвестный или повторный тип события.";
const std::string kThresholds = "Порог: 0–1, длительность: 0–3600 секунд, пауза повторов: 0–86400 секунд.";
const std::string kPlateCount = "Допускается не более 50 автомобильных номеров.";
const std::string kPlate = "Автомобильный номер должен содержать 1–20 символов после нормализации.";
const std::string kPlatesNeedEvent = "Список номеров применяется только к событию распознавания номера.";
const std::string kExplicitZone = "Укажите явную временную зону IANA.";
const std::string kUnknownZone = "Временная зона IANA не найдена.";
const std::string kStart = "Начало расписания должно быть HH:mm.";
const std::string kEnd = "Конец расписания должен быть HH:mm.";
const std::string kDays = "Выберите дни расписания.";
const std::string kDayValues = "Дни расписания: уникальные числа 0–6.";
const std::string kActionCount = "Добавьте 1–8 действий.";
const std::string kAction =
    "Недопустимое или повторное действие. Разрешены только заданные логические получатели без адресов и секретов.";
const std::string kDeviceOnOff = "Нельзя одновременно включить и выключить одно устройство.";

std::string repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

// Makes a sequence trigger in one step because the sequence rule needs both at least two types and
// a non-blank object; changing only one of them would trip a different rule.
void sequenceOf(Scenario& s, List<std::string> types, std::string objectId) {
  s.trigger.mode = "sequence";
  s.trigger.eventTypes = std::move(types);
  s.objectId = std::move(objectId);
}

// Also sets the license_plate event, since plates are refused when the trigger lacks that event;
// cases that test that rule overwrite the event types afterwards.
void platesOf(Scenario& s, List<std::string> plates) {
  s.trigger.eventTypes = {"license_plate"};
  s.conditions.plateNumbers = std::move(plates);
}

void actionsOf(Scenario& s, List<ScenarioAction> actions) { s.actions = std::move(actions); }

TEST(ValidateScenario, EachRuleRefusesWithItsMessageAndItsBoundaryPasses) {
  struct Case {
    const char* what;
    std::function<void(Scenario&)> change;
    std::string message;  // empty: valid
  };
  // An empty message means the edited sample must pass. Name length counts characters, not bytes:
  // 100 Cyrillic letters (200 bytes) pass and 101 fail. Texts are trimmed before they are
  // measured, so " A\t\n" counts as one character, and tab characters inside a text are refused.
  const Case cases[] = {
      {"the sample", [](Scenario&) {}, ""},
      // 1-2: texts
      {"name of 2", [](Scenario& s) { s.name = "AB"; }, ""},
      {"name of 1", [](Scenario& s) { s.name = "A"; }, kTexts},
      {"name of 1 after trimming", [](Scenario& s) { s.name = " A\t\n"; }, kTexts},
      {"name of 100 Cyrillic letters", [](Scenario& s) { s.name = repeat("Ж", 100); }, ""},
      {"name of 101 Cyrillic letters", [](Scenario& s) { s.name = repeat("Ж", 101); }, kTexts},
      {"tab inside the name", [](Scenario& s) { s.name = "Дым\tхолл"; }, kTexts},
      {"description of 600", [](Scenario& s) { s.description = repeat("d", 600); }, ""},
      {"description of 601", [](Scenario& s) { s.description = repeat("d", 601); }, kTexts},
      {"zone of 81", [](Scenario& s) { s.zone = repeat("z", 81); }, kTexts},
      {"object id with U+0085",
       [](Scenario& s) {
         // The case name calls this character U+0085, and the expected message treats it as a
         // forbidden control character, the same as the tab above.
         s.objectId =
             "a\xC2\x85"
             "b";
       },
       kTexts},
      // 3: identity
      {"empty id", [](Scenario& s) { s.id = ""; }, ""},
      {"id of 80", [](Scenario& s) { s.id = repeat("a", 80); }, ""},
      {"id of 81", [](Scenario& s) { s.id = repeat("a", 81); }, kIdentity},
      {"id with a dot", [](Scenario& s) { s.id = "scenario.1"; }, kIdentity},
      {"id with a space", [](Scenario& s) { s.id = "scenario 1"; }, kIdentity},
      {"revision -1", [](Scenario& s) { s.revision = -1; }, kIdentity},
      {"revision 1000000", [](Scenario& s) { s.revision = 1000000; }, ""},
      {"revision 1000001", [](Scenario& s) { s.revision = 1000001; }, kIdentity},
      // 4: camera
      {"another existing camera", [](Scenario& s) { s.cameraId = "cam-2"; }, ""},
      {"unknown camera", [](Scenario& s) { s.cameraId = "CAM-1"; }, kCamera},
      // 5-8: trigger
      {"mode Any", [](Scenario& s) { s.trigger.mode = "Any"; }, kMode},
      {"no event types", [](Scenario& s) { s.trigger.eventTypes = {}; }, kTrigger},
      {"nine event types",
       [](Scenario& s) {
         // Nine types exceed the 1–8 limit and fail on the count alone. Every one of them is a
         // known type, so the count is what is being tested.
         s.trigger.eventTypes = {"smoke",         "fire",           "fight_candidate",
                                 "license_plate", "person_running", "person_dancing",
                                 "object_moved",  "object_removed", "suspected_theft"};
       },
       kTrigger},
      {"window 0 in any mode", [](Scenario& s) { s.trigger.withinSeconds = 0; }, kTrigger},
      {"window 3600", [](Scenario& s) { s.trigger.withinSeconds = 3600; }, ""},
      {"window 3601", [](Scenario& s) { s.trigger.withinSeconds = 3601; }, kTrigger},
      {"sequence of one type", [](Scenario& s) { sequenceOf(s, {"person_running"}, "exhibit-01"); }, kSequence},
      {"sequence with a blank object",
       [](Scenario& s) {
         // Three spaces count as a blank object, so the object id is trimmed before the sequence
         // rule checks it.
         sequenceOf(s, {"smoke", "fire"}, "   ");
       },
       kSequence},
      {"sequence repeating a type",
       [](Scenario& s) {
         // A sequence may repeat a type, because it describes successive steps. The next case
         // shows that the same repetition in any mode is refused as a duplicate.
         sequenceOf(s, {"person_near_object", "person_near_object"}, "exhibit-01");
       },
       ""},
      {"any repeating a type",
       [](Scenario& s) {
         s.trigger.eventTypes = {"smoke", "smoke"};
       },
       kEventType},
      {"unknown type",
       [](Scenario& s) {
         s.trigger.eventTypes = {"smoke", "flood"};
       },
       kEventType},
      // 9: thresholds
      {"confidence 1 and duration 3600",
       [](Scenario& s) {
         // Both bounds are inclusive. The cases below show that NaN confidence and a fractional
         // 3600.5 duration are refused, so the range check works on the real value rather than a
         // rounded one.
         s.conditions.minConfidence = 1;
         s.conditions.minDurationSeconds = 3600;
       },
       ""},
      {"confidence above 1", [](Scenario& s) { s.conditions.minConfidence = 1.0001; }, kThresholds},
      {"confidence NaN", [](Scenario& s) { s.conditions.minConfidence = std::nan(""); }, kThresholds},
      {"duration 3600.5", [](Scenario& s) { s.conditions.minDurationSeconds = 3600.5; }, kThresholds},
      {"pause 86400", [](Scenario& s) { s.cooldownSeconds = 86400; }, ""},
      {"pause 86401", [](Scenario& s) { s.cooldownSeconds = 86401; }, kThresholds},
      {"pause -1", [](Scenario& s) { s.cooldownSeconds = -1; }, kThresholds},
      // 10-12: plates
      {"51 plates", [](Scenario& s) { platesOf(s, List<std::string>(std::vector<std::string>(51, "A1"))); },
       kPlateCount},
      {"50 equal plates", [](Scenario& s) { platesOf(s, List<std::string>(std::vector<std::string>(50, "A1"))); }, ""},
      {"plate of hyphens and spaces",
       [](Scenario& s) {
         // Hyphens and spaces are removed during normalisation, leaving an empty plate, which is
         // refused. The count limit applies to the raw list: 51 copies of one plate fail even
         // though they would collapse to a single plate, while 50 pass. repeat("ab-", 10) is 30
         // characters long but only 20 after its hyphens are dropped.
         platesOf(s, {"A1", "- -"});
       },
       kPlate},
      {"plate of 20 after normalising", [](Scenario& s) { platesOf(s, {repeat("ab-", 10)}); }, ""},
      {"plate of 21", [](Scenario& s) { platesOf(s, {repeat("a", 21)}); }, kPlate},
      {"plates without the plate event",
       [](Scenario& s) {
         platesOf(s, {"A1"});
         // Overwrites the license_plate event that platesOf set, leaving the plates without the
         // event they need.
         s.trigger.eventTypes = {"smoke"};
       },
       kPlatesNeedEvent},
      // 13-18: schedule, enabled or not
      {"zone Local", [](Scenario& s) { s.conditions.schedule.timezone = "Local"; }, kExplicitZone},
      {"empty zone", [](Scenario& s) { s.conditions.schedule.timezone = ""; }, kExplicitZone},
      {"zone of 81", [](Scenario& s) { s.conditions.schedule.timezone = repeat("Z", 81); }, kExplicitZone},
      {"zone UTC", [](Scenario& s) { s.conditions.schedule.timezone = "UTC"; }, ""},
      {"zone in the wrong case", [](Scenario& s) { s.conditions.schedule.timezone = "asia/vladivostok"; },
       kUnknownZone},
      {"zone unknown", [](Scenario& s) { s.conditions.schedule.timezone = "Mars/Olympus_Mons"; }, kUnknownZone},
      {"start 23:59", [](Scenario& s) { s.conditions.schedule.start = "23:59"; }, ""},
      {"start 9:00", [](Scenario& s) { s.conditions.schedule.start = "9:00"; }, kStart},
      {"start 24:00", [](Scenario& s) { s.conditions.schedule.start = "24:00"; }, kStart},
      {"end 12:60", [](Scenario& s) { s.conditions.schedule.end = "12:60"; }, kEnd},
      {"end with a space", [](Scenario& s) { s.conditions.schedule.end = "12:30 "; }, kEnd},
      {"enabled without days", [](Scenario& s) { s.conditions.schedule.enabled = true; }, kDays},
      {"eight days", [](Scenario& s) { s.conditions.schedule.days = {0, 1, 2, 3, 4, 5, 6, 0}; }, kDays},
      {"day 7", [](Scenario& s) { s.conditions.schedule.days = {7}; }, kDayValues},
      {"day -1", [](Scenario& s) { s.conditions.schedule.days = {-1}; }, kDayValues},
      {"day twice",
       [](Scenario& s) {
         // The schedule is checked even when it is disabled. The timezone name is looked up
         // case-sensitively, while "Local", an empty name and an 81-character name are refused as
         // not explicit. A count of eight days gives the days message rather than the values
         // message, so the count check runs before the value check. The sample itself has no days,
         // since enabling it alone fails.
         s.conditions.schedule.days = {1, 1};
       },
       kDayValues},
      // 19-21: actions
      {"no actions", [](Scenario& s) { actionsOf(s, {}); }, kActionCount},
      {"nine actions", [](Scenario& s) { actionsOf(s, List<ScenarioAction>(std::vector<ScenarioAction>(9))); },
       kActionCount},
      {"alarm to the wrong target",
       [](Scenario& s) {
         // Each action type accepts only certain targets: alarm goes to control-room in the
         // sample, and ops-mobile is refused for it.
         actionsOf(s, {{"a1", "alarm", "ops-mobile"}});
       },
       kAction},
      {"unknown action type",
       [](Scenario& s) {
         actionsOf(s, {{"a1", "email", "control-room"}});
       },
       kAction},
      {"empty action id",
       [](Scenario& s) {
         actionsOf(s, {{"", "alarm", "control-room"}});
       },
       kAction},
      {"two push actions",
       [](Scenario& s) {
         // Two actions of the same type to the same target count as repeated, even though their
         // ids differ.
         actionsOf(s, {{"a1", "push", "ops-mobile"}, {"a2", "push", "ops-mobile"}});
       },
       kAction},
      {"two actions with one id",
       [](Scenario& s) {
         actionsOf(s, {{"a1", "alarm", "control-room"}, {"a1", "push", "ops-mobile"}});
       },
       kAction},
      {"device on and off",
       [](Scenario& s) {
         // Switching one device on and off gets its own message instead of the general action
         // refusal.
         actionsOf(s, {{"a1", "device_on", "relay-01"}, {"a2", "device_off", "relay-01"}});
       },
       kDeviceOnOff},
      // The first failing rule decides.
      {"bad name and unknown camera",
       [](Scenario& s) {
         // Texts are checked before the camera, so only the text message comes back.
         s.name = "";
         s.cameraId = "nope";
       },
       kTexts},
  };
  for (const auto& c : cases) {
    // A fresh sample for each case, so edits made by one case never leak into the next.
    Scenario s = samples::scenario();
    c.change(s);
    EXPECT_EQ(samples::refusal(validateScenario(s, samples::cameras())), c.message) << c.what;
  }
}

TEST(ValidateScenario, NormalisesTextsAndPlatesInPlace) {
  Scenario s = samples::scenario();
  // Trimming removes the ASCII whitespace on both ends as well as the trailing ideographic space,
  // but keeps the inner spaces.
  s.name = " \t Дым в холле\r\n\xE3\x80\x80";  // ends with an ideographic space
  s.zone = "  Зал  ";
  // The first two entries normalise to the same Cyrillic plate (case folded, space and hyphen
  // dropped). The third and fourth give the same Latin plate once the prefix bytes on the fourth
  // are trimmed. Duplicates are removed, keeping the order in which each plate first appears.
  platesOf(s, {"а123вс 125", "А123ВС-125", "a123bc125",
               "\xC2\xA0"
               "a123bc125"});
  ASSERT_TRUE(validateScenario(s, samples::cameras()).ok());
  EXPECT_EQ(s.name, "Дым в холле");
  EXPECT_EQ(s.zone, "Зал");
  EXPECT_EQ(s.conditions.plateNumbers, (List<std::string>{"А123ВС125", "A123BC125"}));

  Scenario withoutPlates = samples::scenario();
  // A null list is different from an empty one, and validation turns null into an empty list.
  ASSERT_TRUE(withoutPlates.conditions.plateNumbers.isNull());
  ASSERT_TRUE(validateScenario(withoutPlates, samples::cameras()).ok());
  EXPECT_FALSE(withoutPlates.conditions.plateNumbers.isNull());
  EXPECT_TRUE(withoutPlates.conditions.plateNumbers.empty());
}

TEST(ScenarioHelpers, MinuteOfDayReadsOnlyFiveCharacterClockTimes) {
  struct Case {
    const char* text;
    int minutes;  // -1: refused
  };
  const Case cases[] = {{"00:00", 0},  {"09:30", 570}, {"23:59", 1439}, {"9:30", -1},  {"24:00", -1},
                        {"12:60", -1}, {"12:30 ", -1}, {"12.30", -1},   {"+1:30", -1}, {"", -1}};
  // The result is hours*60+minutes: 09:30 gives 9*60+30=570 and 23:59 gives 1439. Anything that is
  // not exactly two digits, a colon and two digits within range is refused, shown here as -1.
  for (const auto& c : cases) EXPECT_EQ(minuteOfDay(c.text).value_or(-1), c.minutes) << c.text;
}

}  // namespace
}  // namespace lumakor
