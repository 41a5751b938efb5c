/*
 * Tests three parts of scenario logic against fixed tables: the check of a batch of test events,
 * the schedule window test, and the matching of events to a scenario in "any" and "sequence"
 * modes. Each case starts from the shared samples (a valid smoke scenario on cam-1 and events it
 * accepts) and changes one or two fields. It then compares the result with an exact refusal text,
 * a containment flag or the list of matched ids. Validation results pass through samples::refusal,
 * so a case expects either "" or one message. Matching results are checked as
 * ScenarioMatch::reasons, an ordered list, together with the matched ids that matchedIds extracts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenario/matching.h"
#include "scenario/schedule.h"
#include "scenario/test_events.h"
#include "scenario/validation.h"
#include "scenario_samples.h"

namespace lumakor {
namespace {

using samples::event;

// These six texts are the validator's refusals for a batch of test events; the tests compare them
// verbatim, so rewording a message in the validator means changing it here too.
const std::string kBatchSize = "Для проверки требуется 1–64 тестовых события.";
const std::string kEventIds = "ID тестовых событий должны быть уникальны.";
const std::string kTypeOrCamera = "Неизвестные тип события или камера.";
const std::string kEventTexts = "Слишком длинные либо недопустимые поля тестового события.";
const std::string kEventTime = "Время события должно быть RFC3339 с часовым поясом, 2000–2100 год.";
const std::string kEventNumbers = "Недопустимые порог или длительность тестового события.";

// Per-event refusal reasons of matching; the tests expect each at most once, in the order of the
// first event that caused it.
const std::string kOtherType = "Тип события не входит в условие.";
const std::string kOtherCamera = "Событие относится к другой камере.";
const std::string kOtherZone = "Событие находится вне заданной зоны.";
const std::string kOtherObject = "ID объекта не совпадает с заданным.";
const std::string kLowConfidence = "Оценка модели ниже заданного порога.";
const std::string kTooShort = "Событие длится меньше заданного времени.";
const std::string kUnlistedPlate = "Номер отсутствует в заданном списке.";
const std::string kOutsideSchedule = "Событие вне расписания сценария.";
// Expected only for an empty batch in "any" mode; a batch whose events are all refused reports
// their reasons instead.
const std::string kNothingEligible = "Подходящих событий нет.";
// Sequence mode adds this after any per-event reasons whenever no chain is found.
const std::string kNoSequence =
    "Не найдена последовательность по времени для одной камеры, одного трека и одного объекта в заданном окне.";

// Ids run e0, e1, ... so they are distinct and every event passes validation; a count of 0 gives
// an empty list.
List<ScenarioEvent> batchOf(int count) {
  List<ScenarioEvent> events;
  for (int i = 0; i < count; ++i) {
    std::string id = "e";
    id += std::to_string(i);
    events.push_back(event(id));
  }
  return events;
}

// The limits this table fixes: 1–64 events, plate up to 40 characters, track up to 80, and a year
// of 2000–2100 judged in the event's own offset, not in UTC. For example,
// 2000-01-01T00:30:00+01:00 is 1999-12-31T23:30Z but is accepted. Fractions of a second of nine or
// ten digits both pass, and "cam-2" passes because samples::cameras lists it.
TEST(ValidateScenarioEvents, ChecksTheBatchInOrder) {
  struct Case {
    const char* what;
    std::function<void(List<ScenarioEvent>&)> change;  // applied to a batch of two valid events
    std::string message;                               // empty: accepted
  };
  const Case cases[] = {
      {"two valid events", [](List<ScenarioEvent>&) {}, ""},
      {"no events", [](List<ScenarioEvent>& b) { b = {}; }, kBatchSize},
      {"64 events", [](List<ScenarioEvent>& b) { b = batchOf(64); }, ""},
      {"65 events", [](List<ScenarioEvent>& b) { b = batchOf(65); }, kBatchSize},
      {"repeated id", [](List<ScenarioEvent>& b) { b[1].id = b[0].id; }, kEventIds},
      {"id with a space", [](List<ScenarioEvent>& b) { b[1].id = "e 1"; }, kEventIds},
      {"unknown type", [](List<ScenarioEvent>& b) { b[1].type = "flood"; }, kTypeOrCamera},
      {"unknown camera", [](List<ScenarioEvent>& b) { b[1].cameraId = "cam-9"; }, kTypeOrCamera},
      {"another existing camera", [](List<ScenarioEvent>& b) { b[1].cameraId = "cam-2"; }, ""},
      {"plate of 40", [](List<ScenarioEvent>& b) { b[1].plate = std::string(40, 'P'); }, ""},
      {"plate of 41", [](List<ScenarioEvent>& b) { b[1].plate = std::string(41, 'P'); }, kEventTexts},
      {"zone with a line break", [](List<ScenarioEvent>& b) { b[1].zone = "Зал\n1"; }, kEventTexts},
      {"track of 81", [](List<ScenarioEvent>& b) { b[1].trackId = std::string(81, 't'); }, kEventTexts},
      {"time without offset", [](List<ScenarioEvent>& b) { b[1].occurredAt = "2026-10-24T10:00:00"; }, kEventTime},
      {"year 1999", [](List<ScenarioEvent>& b) { b[1].occurredAt = "1999-12-31T23:59:59+10:00"; }, kEventTime},
      {"year 2101", [](List<ScenarioEvent>& b) { b[1].occurredAt = "2101-01-01T00:00:00+10:00"; }, kEventTime},
      {"year 2000 in its own offset, 1999 in UTC",
       [](List<ScenarioEvent>& b) { b[1].occurredAt = "2000-01-01T00:30:00+01:00"; }, ""},
      {"year 1999 in its own offset, 2000 in UTC",
       [](List<ScenarioEvent>& b) { b[1].occurredAt = "1999-12-31T23:30:00-01:00"; }, kEventTime},
      {"nine fraction digits", [](List<ScenarioEvent>& b) { b[1].occurredAt = "2026-10-24T10:00:00.123456789+10:00"; },
       ""},
      {"ten fraction digits", [](List<ScenarioEvent>& b) { b[1].occurredAt = "2026-10-24T09:15:00.1234567891+10:00"; },
       ""},
      {"confidence above 1", [](List<ScenarioEvent>& b) { b[1].confidence = 1.01; }, kEventNumbers},
      {"negative duration", [](List<ScenarioEvent>& b) { b[1].durationSeconds = -1; }, kEventNumbers},
      {"the first failure decides",
       [](List<ScenarioEvent>& b) {
         // b[0] breaks only the number check and b[1] only the type check, yet kEventNumbers is
         // expected: events are checked in batch order, so any fault of an earlier event wins over
         // an earlier-listed kind of fault in a later event.
         b[0].confidence = 2;
         b[1].type = "flood";
       },
       kEventNumbers},
  };
  for (const auto& c : cases) {
    // A fresh batch per case, so one case's change cannot leak into the next.
    List<ScenarioEvent> batch = batchOf(2);
    c.change(batch);
    // refusal turns success into "", which is why an empty expected message means accepted; a
    // non-validation error would yield a marked text and fail the comparison.
    EXPECT_EQ(samples::refusal(validateScenarioEvents(batch, samples::cameras())), c.message) << c.what;
  }
}

// The window start is included and the end excluded. A start later than the end crosses midnight
// and belongs to the day it starts on, and equal start and end cover the whole day. Each instant
// is first moved to the zone's clock; for example, 2026-10-23T12:00:00Z is 22:00 on Friday at
// +10:00, inside fridayNight.
TEST(InsideScenarioSchedule, ReadsWindowsOnTheZonesClock) {
  struct Case {
    const char* what;
    ScenarioSchedule schedule;
    const char* at;
    bool inside;
  };
  // Day numbers count from Sunday as 0, as berlinSunday shows; 5 is Friday, so Saturday 05:59 is
  // inside only as the tail of Friday's window and Saturday 23:00 is outside.
  const ScenarioSchedule fridayNight{true, {5}, "22:00", "06:00", "Asia/Vladivostok"};
  // Equal start and end: all of Friday from 00:00 up to, not including, Saturday 00:00.
  const ScenarioSchedule allFriday{true, {5}, "08:00", "08:00", "Asia/Vladivostok"};
  const ScenarioSchedule fridayMorning{true, {5}, "08:00", "09:00", "Asia/Vladivostok"};
  // Europe/Berlin changes to summer time at 02:00 on 2026-03-29 and back at 03:00 on 2026-10-25.
  const ScenarioSchedule berlinSunday3to4{true, {0}, "03:00", "04:00", "Europe/Berlin"};
  // On 2026-10-25 local 02:00–03:00 happens twice; both 00:30Z (02:30 CEST) and 01:30Z (02:30 CET)
  // are inside, while 02:00Z reads as 03:00 CET and is outside, so the window is tested against
  // wall-clock time.
  const ScenarioSchedule berlinSunday2to3{true, {0}, "02:00", "03:00", "Europe/Berlin"};
  // 2026-03-28T23:30:00Z is 00:30 CET on Sunday in Berlin, so the day is taken from the local
  // clock, not from UTC.
  const ScenarioSchedule berlinSunday{true, {0}, "00:00", "00:00", "Europe/Berlin"};
  // An enabled schedule with an unrecognised zone holds no instant, and a disabled schedule holds
  // every instant whatever its days or zone.
  const Case cases[] = {
      {"Friday 23:00", fridayNight, "2026-10-23T23:00:00+10:00", true},
      {"Saturday 05:59", fridayNight, "2026-10-24T05:59:59+10:00", true},
      {"Saturday 06:00", fridayNight, "2026-10-24T06:00:00+10:00", false},
      {"Friday 05:00", fridayNight, "2026-10-23T05:00:00+10:00", false},
      {"Saturday 23:00", fridayNight, "2026-10-24T23:00:00+10:00", false},
      {"Friday 22:00 given in UTC", fridayNight, "2026-10-23T12:00:00Z", true},
      {"whole Friday from 00:00", allFriday, "2026-10-23T00:00:00+10:00", true},
      {"whole Friday to 23:59", allFriday, "2026-10-23T23:59:59+10:00", true},
      {"whole Friday, not Saturday", allFriday, "2026-10-24T00:00:00+10:00", false},
      {"window start included", fridayMorning, "2026-10-23T08:00:00+10:00", true},
      {"window end excluded", fridayMorning, "2026-10-23T09:00:00+10:00", false},
      {"disabled holds any instant", {false, {}, "08:00", "09:00", "Asia/Vladivostok"}, "2026-10-24T23:00:00Z", true},
      {"unknown zone holds nothing",
       {true, {5}, "00:00", "00:00", "Mars/Olympus_Mons"},
       "2026-10-23T12:00:00+10:00",
       false},
      {"Berlin summer time, 03:30 CEST", berlinSunday3to4, "2026-03-29T01:30:00Z", true},
      {"Berlin before the change, 01:30 CET", berlinSunday3to4, "2026-03-29T00:30:00Z", false},
      {"Berlin 02:30 CEST before the change back", berlinSunday2to3, "2026-10-25T00:30:00Z", true},
      {"Berlin 02:30 CET after the change back", berlinSunday2to3, "2026-10-25T01:30:00Z", true},
      {"Berlin 03:00 CET", berlinSunday2to3, "2026-10-25T02:00:00Z", false},
      {"Berlin Sunday 00:30 is Saturday in UTC", berlinSunday, "2026-03-28T23:30:00Z", true},
  };
  for (const auto& c : cases) {
    // Every case string is a full RFC 3339 instant with an offset, so parsing is expected to
    // succeed before the schedule is consulted.
    EXPECT_EQ(insideScenarioSchedule(*parseRfc3339(c.at), c.schedule), c.inside) << c.what;
  }
}

// Keeps the order of match.matched, so tests also check which event comes first.
std::vector<std::string> matchedIds(const ScenarioMatch& match) {
  std::vector<std::string> ids;
  for (const auto& m : match.matched) ids.push_back(m.event.id);
  return ids;
}

// A plate scenario with every condition set, for the refusal rules.
Scenario conditionedScenario() {
  // Sets zone, object, two trigger types, a minimum duration, one listed plate and a schedule, so
  // each condition can be broken by exactly one event.
  Scenario s = samples::scenario();
  s.zone = "Зал";
  s.objectId = "obj-1";
  s.trigger.eventTypes = {"license_plate", "smoke"};
  s.conditions.minDurationSeconds = 1;
  s.conditions.plateNumbers = {"А123ВС125"};
  // Day 6 with a 09:00–18:00 window on the +10:00 clock.
  s.conditions.schedule = {true, {6}, "09:00", "18:00", "Asia/Vladivostok"};  // Saturdays
  return s;
}

ScenarioEvent conditionedEvent(std::string id) {
  // Passes every condition of conditionedScenario: Saturday 10:00 lies in the window, zone and
  // object match, smoke is a trigger type, confidence 0.9 ≥ 0.5 and duration 5 ≥ 1; the plate list
  // is not consulted for a smoke event.
  ScenarioEvent e = event(std::move(id), "2026-10-24T10:00:00+10:00");  // a Saturday
  e.zone = "Зал";
  e.objectId = "obj-1";
  return e;
}

// Nine events, each breaking one condition; the expected reasons follow the order in which each
// reason first appears in the batch, and the second "fire" event adds nothing new.
TEST(MatchingScenarioEvents, ListsEachRefusalOnceInOrderOfFirstAppearance) {
  List<ScenarioEvent> batch;
  auto add = [&](std::string id, const std::function<void(ScenarioEvent&)>& change) {
    ScenarioEvent e = conditionedEvent(std::move(id));
    change(e);
    batch.push_back(e);
  };
  // 18:00 is exactly the window's end, which is excluded.
  add("late", [](ScenarioEvent& e) { e.occurredAt = "2026-10-24T18:00:00+10:00"; });
  add("fire", [](ScenarioEvent& e) { e.type = "fire"; });
  add("camera", [](ScenarioEvent& e) { e.cameraId = "cam-2"; });
  // Differs from "Зал" only in letter case, and is refused, so zones are compared
  // case-sensitively.
  add("zone", [](ScenarioEvent& e) { e.zone = "зал"; });
  add("fire-again", [](ScenarioEvent& e) { e.type = "fire"; });
  add("object", [](ScenarioEvent& e) { e.objectId = "obj-2"; });
  // Just under the sample's minConfidence of 0.5.
  add("weak", [](ScenarioEvent& e) { e.confidence = 0.49; });
  add("short", [](ScenarioEvent& e) { e.durationSeconds = 0.5; });
  add("plate", [](ScenarioEvent& e) {
    e.type = "license_plate";
    e.plate = "А123ВС126";
  });
  // Every event is refused, so nothing matches and all reasons are reported.
  ScenarioMatch none = matchingScenarioEvents(conditionedScenario(), batch);
  EXPECT_TRUE(none.matched.empty());
  EXPECT_EQ(none.reasons, (std::vector<std::string>{kOutsideSchedule, kOtherType, kOtherCamera, kOtherZone,
                                                    kOtherObject, kLowConfidence, kTooShort, kUnlistedPlate}));

  // Boundary values are eligible; the match carries no reasons.
  add("plate-ok", [](ScenarioEvent& e) {
    e.type = "license_plate";
    // Differs from the listed "А123ВС125" in case and by a hyphen, yet matches, so plates are
    // compared after that normalisation.
    e.plate = "а123вс-125";
    // Confidence and duration equal to their thresholds are accepted, so both limits are
    // inclusive.
    e.confidence = 0.5;
    e.durationSeconds = 1;
  });
  // The batch still holds the nine refused events; once one event matches, the reasons list is
  // empty.
  ScenarioMatch one = matchingScenarioEvents(conditionedScenario(), batch);
  EXPECT_EQ(matchedIds(one), std::vector<std::string>{"plate-ok"});
  EXPECT_TRUE(one.reasons.empty());
}

// In "any" mode one event is matched: the latest by parsed instant, with ties going to the one
// later in the batch.
TEST(MatchingScenarioEvents, AnyModeTakesTheLatestEligibleEvent) {
  struct Case {
    const char* what;
    std::vector<ScenarioEvent> events;
    std::vector<std::string> matched;
    std::vector<std::string> reasons;
  };
  // Fire is not among the sample's trigger types, so this event is refused with kOtherType.
  ScenarioEvent other = event("other");
  other.type = "fire";
  const Case cases[] = {
      {"latest by instant, not batch order",
       {event("b", "2026-10-24T10:00:05+10:00"), event("a", "2026-10-24T10:00:00+10:00")},
       {"b"},
       {}},
      {"equal instants in other offsets: the later in the batch",
       {event("first", "2026-10-24T10:00:00+10:00"), event("second", "2026-10-24T00:00:00Z"),
        event("earlier", "2026-10-24T09:59:59+10:00")},
       {"second"},
       {}},
      {"plates of other event types are ignored",
       [] {
         // A smoke event carrying a plate still matches; plates are considered only for
         // license_plate events.
         ScenarioEvent e = event("plated");
         e.plate = "ZZZ";
         return std::vector<ScenarioEvent>{e};
       }(),
       {"plated"},
       {}},
      {"nothing eligible", {other}, {}, {kOtherType}},
      {"empty batch", {}, {}, {kNothingEligible}},
  };
  for (const auto& c : cases) {
    // The vector is copied into a List for each call, so cases do not share one container.
    ScenarioMatch match = matchingScenarioEvents(samples::scenario(), List<ScenarioEvent>(c.events));
    EXPECT_EQ(matchedIds(match), c.matched) << c.what;
    EXPECT_EQ(match.reasons, c.reasons) << c.what;
  }
}

// Events on exhibit-01, the object the sequence scenario requires, at the given time of 2026-10-24
// on +10:00, with track-1 unless another is given.
ScenarioEvent tracked(std::string id, std::string type, std::string at, std::string track = "track-1") {
  ScenarioEvent e = event(std::move(id), "2026-10-24T" + at + "+10:00");
  e.type = std::move(type);
  e.objectId = "exhibit-01";
  e.trackId = std::move(track);
  return e;
}

// The chain must keep the trigger's type order with strictly increasing times, one camera, one
// track, a non-empty track and a total span of at most withinSeconds (30 s passes, 31 s fails).
// Batch order is ignored, the nearest earlier predecessor is chosen, and a final event without a
// partner yields to an earlier one that has one.
TEST(MatchingScenarioEvents, SequenceModeFindsAChainOfOneTrackWithinTheWindow) {
  Scenario s = samples::scenario();
  // Mode, ordered event types, and a window of 30 seconds.
  s.trigger = {"sequence", {"person_near_object", "person_touching_object"}, 30};
  s.objectId = "exhibit-01";
  const std::string near = "person_near_object";
  const std::string touch = "person_touching_object";
  struct Case {
    const char* what;
    std::vector<ScenarioEvent> events;
    std::vector<std::string> matched;
  };
  const Case cases[] = {
      {"exactly the window", {tracked("n", near, "10:00:00"), tracked("t", touch, "10:00:30")}, {"n", "t"}},
      {"one second over", {tracked("n", near, "10:00:00"), tracked("t", touch, "10:00:31")}, {}},
      {"equal timestamps", {tracked("n", near, "10:00:00"), tracked("t", touch, "10:00:00")}, {}},
      {"two tracks", {tracked("n", near, "10:00:00"), tracked("t", touch, "10:00:10", "track-2")}, {}},
      {"final event without a track", {tracked("n", near, "10:00:00"), tracked("t", touch, "10:00:10", "")}, {}},
      {"reverse order of time", {tracked("t", touch, "10:00:00"), tracked("n", near, "10:00:10")}, {}},
      {"batch order does not matter", {tracked("t", touch, "10:00:10"), tracked("n", near, "10:00:00")}, {"n", "t"}},
      {"the nearest earlier event is taken",
       {tracked("n1", near, "10:00:00"), tracked("n2", near, "10:00:05"), tracked("t", touch, "10:00:10")},
       {"n2", "t"}},
      {"a later final event without a partner falls back to an earlier one",
       {tracked("n", near, "10:00:00"), tracked("t1", touch, "10:00:10"), tracked("t2", touch, "10:00:50")},
       {"n", "t1"}},
  };
  for (const auto& c : cases) {
    ScenarioMatch match = matchingScenarioEvents(s, List<ScenarioEvent>(c.events));
    EXPECT_EQ(matchedIds(match), c.matched) << c.what;
    // All these events pass the per-event conditions, so a failed chain leaves kNoSequence as the
    // only reason.
    if (c.matched.empty()) {
      EXPECT_EQ(match.reasons, std::vector<std::string>{kNoSequence}) << c.what;
    } else {
      EXPECT_TRUE(match.reasons.empty()) << c.what;
    }
  }

  // Without eligible events, the refusals come first.
  ScenarioEvent elsewhere = tracked("x", near, "10:00:00");
  // On cam-2 it is refused with kOtherCamera; event("smoke") is not a sequence type, so it adds
  // kOtherType; kNoSequence comes after both.
  elsewhere.cameraId = "cam-2";
  ScenarioMatch none = matchingScenarioEvents(s, {elsewhere, event("smoke")});
  EXPECT_EQ(none.reasons, (std::vector<std::string>{kOtherCamera, kOtherType, kNoSequence}));
}

}  // namespace
}  // namespace lumakor
