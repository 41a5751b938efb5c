/*
 * Tests the motion decision with tables of cases: which reason wins and whether a sample would
 * record, the exact JSON form of an answer, the even-odd point-in-zone test on a concave zone, and
 * the range checks on a sample. Every decision case starts from defaultRecordingSettings and
 * changes only the mode, the zones and two switches, so each expected outcome rests on the default
 * thresholds. Zones and samples are built by two small helpers from picture coordinates, with x
 * and y running from 0 to 1.
 */
#include "motion/motion_decision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/writer.h"

namespace lumakor {
namespace {

// Both of the first two MotionZone fields get the same id, so in these tests a zone's id and its
// name are always equal.
MotionZone zone(std::string id, std::string kind, std::vector<MotionPoint> points) {
  return MotionZone{id, id, std::move(kind), List<MotionPoint>(std::move(points))};
}

// Zones of the test picture: the left half, its top-left quarter and the right half.
const MotionZone kLeftInclude = zone("left", "include", {{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}});
// This zone lies wholly inside kLeftInclude, so a point in it matches both zones, and the order of
// the matched list can be checked.
const MotionZone kCornerExclude = zone("corner", "exclude", {{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}});
// The right half shares the edge x = 0.5 with kLeftInclude, and its kind is vegetation rather than
// include or exclude.
const MotionZone kRightVegetation = zone("bushes", "vegetation", {{0.5, 0}, {1, 0}, {1, 1}, {0.5, 1}});

// By default the point is (0.25, 0.75), which is inside the left half and outside both the corner
// and the right half, and the vegetation flag is off. The arguments follow the field order of
// MotionSample.
MotionSample sample(std::string objectClass, double confidence, double motionPercent, std::int64_t durationMs,
                    MotionPoint point = {0.25, 0.75}, bool vegetationDetected = false) {
  return MotionSample{point, std::move(objectClass), confidence, motionPercent, durationMs, vegetationDetected};
}

// The default thresholds: confirmation 700 ms, minimum 1.5 %, object confidence 0.65.
const MotionSample kConfidentPerson = sample("person", 0.65, 0.2, 700);
// A vegetation object with 5 % motion over 1000 ms passes every default threshold, so only
// vegetation suppression can keep it from recording.
const MotionSample kVegetation = sample("vegetation", 0.9, 5, 1000);
// This is ordinary motion that carries the vegetation flag, to show that the flag is suppressed
// the same way as the vegetation class.
const MotionSample kSwayingMotion = sample("motion", 0.9, 5, 1000, {0.25, 0.75}, true);

// The cases pin which reason wins when more than one rule could apply. For example, mode off wins
// over zones, continuous wins over an exclude zone, and vegetation is suppressed only while both
// objectsOverride and vegetationSuppression are on.
TEST(MotionDecision, ReasonsInTheirOrder) {
  // A case leaves out every field that keeps its default: motion mode, no zones, both switches on
  // and no matched zones.
  struct Case {
    const char* label;
    std::string mode = "motion";
    // The include-edge cases put the point on an edge, on a vertex, 5e-10 past the edge and 1e-8
    // past it. The first three count as inside, so the boundary tolerance lies between those two
    // offsets.
    std::vector<MotionZone> zones;
    bool objectsOverride = true;
    bool vegetationSuppression = true;
    MotionSample sample;
    const char* reason;
    bool wouldRecord;
    // These are the expected matchedZones in order. An exclude hit lists the include zone first
    // and then the exclude zone.
    std::vector<std::string> matched;
  };
  // clang-format off
  const Case cases[] = {
      {.label = "off ignores zones", .mode = "off", .zones = {kLeftInclude}, .sample = kConfidentPerson,
       .reason = "disabled", .wouldRecord = false},
      {.label = "continuous inside an exclude zone", .mode = "continuous", .zones = {kCornerExclude},
       .sample = sample("person", 1, 50, 5000, {0.1, 0.1}), .reason = "continuous", .wouldRecord = true},
      {.label = "include and exclude", .zones = {kLeftInclude, kCornerExclude},
       .sample = sample("person", 1, 50, 5000, {0.1, 0.1}), .reason = "excluded", .wouldRecord = false,
       .matched = {"left", "corner"}},
      {.label = "outside the include zone", .zones = {kLeftInclude},
       .sample = sample("person", 1, 50, 5000, {0.75, 0.5}), .reason = "outside_detection_zone",
       .wouldRecord = false},
      {.label = "on an include edge", .zones = {kLeftInclude}, .sample = sample("person", 1, 50, 5000, {0.5, 0.75}),
       .reason = "object_override", .wouldRecord = true, .matched = {"left"}},
      {.label = "on an include vertex", .zones = {kLeftInclude}, .sample = sample("person", 1, 50, 5000, {0.5, 1}),
       .reason = "object_override", .wouldRecord = true, .matched = {"left"}},
      {.label = "within the tolerance of an edge", .zones = {kLeftInclude},
       .sample = sample("person", 1, 50, 5000, {0.5 + 5e-10, 0.75}), .reason = "object_override",
       .wouldRecord = true, .matched = {"left"}},
      {.label = "just outside the tolerance", .zones = {kLeftInclude},
       .sample = sample("person", 1, 50, 5000, {0.5 + 1e-8, 0.75}), .reason = "outside_detection_zone",
       .wouldRecord = false},
      {.label = "confident person", .sample = kConfidentPerson, .reason = "object_override", .wouldRecord = true},
      {.label = "699 ms", .sample = sample("person", 0.65, 0.2, 699), .reason = "confirmation_pending",
       .wouldRecord = false},
      {.label = "confidence 0.64", .sample = sample("person", 0.64, 0.2, 700), .reason = "below_threshold",
       .wouldRecord = false},
      {.label = "no motion at all", .sample = sample("person", 0.9, 0, 700), .reason = "below_threshold",
       .wouldRecord = false},
      {.label = "vehicle without override", .objectsOverride = false, .sample = sample("vehicle", 0.9, 0.2, 700),
       .reason = "below_threshold", .wouldRecord = false},
      {.label = "motion at the threshold", .sample = sample("motion", 0, 1.5, 700), .reason = "motion_confirmed",
       .wouldRecord = true},
      {.label = "vegetation", .sample = kVegetation, .reason = "vegetation_suppressed", .wouldRecord = false},
      {.label = "motion flagged as vegetation", .sample = kSwayingMotion, .reason = "vegetation_suppressed",
       .wouldRecord = false},
      {.label = "vegetation without override", .objectsOverride = false, .sample = kVegetation,
       .reason = "motion_confirmed", .wouldRecord = true},
      {.label = "flagged motion without override", .objectsOverride = false, .sample = kSwayingMotion,
       .reason = "motion_confirmed", .wouldRecord = true},
      {.label = "vegetation without suppression", .vegetationSuppression = false, .sample = kVegetation,
       .reason = "motion_confirmed", .wouldRecord = true},
      {.label = "vegetation outside the vegetation zones", .zones = {kRightVegetation}, .sample = kVegetation,
       .reason = "motion_confirmed", .wouldRecord = true},
      {.label = "vegetation inside a vegetation zone", .zones = {kRightVegetation},
       .sample = sample("vegetation", 0.9, 5, 1000, {0.75, 0.5}), .reason = "vegetation_suppressed",
       .wouldRecord = false, .matched = {"bushes"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Each case gets fresh defaults, so no change made by one case carries into the next.
    RecordingSettings settings = defaultRecordingSettings();
    settings.mode = c.mode;
    settings.zones = List<MotionZone>(c.zones);
    settings.objectsOverride = c.objectsOverride;
    settings.vegetationSuppression = c.vegetationSuppression;
    // motionDecision reads only the settings and the sample; it is given no repository and no
    // camera state.
    MotionDecision d = motionDecision(settings, c.sample);
    EXPECT_EQ(d.reason, c.reason) << c.label;
    EXPECT_EQ(d.wouldRecord, c.wouldRecord) << c.label;
    // The List is copied into a vector so it can be compared, in order, with the expected ids.
    EXPECT_EQ(std::vector<std::string>(d.matchedZones.begin(), d.matchedZones.end()), c.matched) << c.label;
    // Even with no matches the list must be an empty list and not null, so the JSON writes
    // "matchedZones":[] as AnswerShape expects.
    EXPECT_FALSE(d.matchedZones.isNull()) << c.label;
    // The decision is only a simulation, so recording stays false even when wouldRecord is true.
    EXPECT_FALSE(d.recording) << c.label;
  }
}

TEST(MotionDecision, AnswerShape) {
  RecordingSettings settings = defaultRecordingSettings();
  // The defaults have recording off, so the answer is the disabled reason. The "mode" member is
  // always "simulation" and does not echo the settings mode. toJson adds no trailing newline.
  EXPECT_EQ(json::toJson(motionDecision(settings, kConfidentPerson)),
            R"({"mode":"simulation","wouldRecord":false,"recording":false,"reason":"disabled",)"
            R"("message":"Запись отключена в настройках","matchedZones":[]})");
  settings.mode = "motion";
  settings.zones = List<MotionZone>({kRightVegetation});
  // The point (0.75, 0.5) lies inside the bushes zone, so the suppression names that zone in
  // matchedZones.
  EXPECT_EQ(json::toJson(motionDecision(settings, sample("vegetation", 0.9, 5, 1000, {0.75, 0.5}))),
            R"({"mode":"simulation","wouldRecord":false,"recording":false,"reason":"vegetation_suppressed",)"
            R"("message":"Фоновое движение в мягкой зоне растительности подавлено","matchedZones":["bushes"]})");
}

TEST(MotionDecision, PointInZoneUsesTheEvenOddRule) {
  // A U shape: the notch between its arms is outside.
  const MotionZone u =
      zone("u", "include", {{0, 0}, {1, 0}, {1, 1}, {0.7, 1}, {0.7, 0.3}, {0.3, 0.3}, {0.3, 1}, {0, 1}});
  // The point (0.5, 0.8) sits in the notch and is outside. Points on the notch floor (y 0.3), on
  // an inner arm edge (x 0.3) and on the outer corner (1, 1) all count as inside, because boundary
  // points are taken as part of the zone.
  struct Case {
    MotionPoint point;
    bool inside;
  };
  // clang-format off
  const Case cases[] = {
      {{0.15, 0.8}, true}, {{0.85, 0.8}, true}, {{0.5, 0.8}, false}, {{0.5, 0.1}, true},
      {{0.5, 0.3}, true},  {{0.3, 0.6}, true},  {{1, 1}, true},      {{1.01, 0.5}, false},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(inMotionZone(c.point, u), c.inside) << c.point.x << "," << c.point.y;
}

// Each case changes one field of kConfidentPerson, which is valid as it stands, so a false result
// comes from that field alone. The bounds are inclusive: duration 0 to 3600000 ms, confidence up
// to 1, motion up to 100 and coordinates 0 to 1. NaN and infinity are refused, and the class must
// match exactly, so "Person" is refused.
TEST(MotionSample, Validation) {
  using Change = void (*)(MotionSample&);
  struct Case {
    const char* label;
    Change change;
    bool valid;
  };
  // clang-format off
  const Case cases[] = {
      {"as is", [](MotionSample&) {}, true},
      {"duration 0", [](MotionSample& s) { s.durationMs = 0; }, true},
      {"duration one hour", [](MotionSample& s) { s.durationMs = 3600000; }, true},
      {"duration -1", [](MotionSample& s) { s.durationMs = -1; }, false},
      {"duration past an hour", [](MotionSample& s) { s.durationMs = 3600001; }, false},
      {"confidence 1", [](MotionSample& s) { s.confidence = 1; }, true},
      {"confidence 1.5", [](MotionSample& s) { s.confidence = 1.5; }, false},
      {"confidence NaN", [](MotionSample& s) { s.confidence = std::nan(""); }, false},
      {"motion 100", [](MotionSample& s) { s.motionPercent = 100; }, true},
      {"motion 101", [](MotionSample& s) { s.motionPercent = 101; }, false},
      {"motion infinite", [](MotionSample& s) { s.motionPercent = std::numeric_limits<double>::infinity(); }, false},
      {"point at a corner", [](MotionSample& s) { s.point = {1, 0}; }, true},
      {"x past 1", [](MotionSample& s) { s.point.x = 1.01; }, false},
      {"y below 0", [](MotionSample& s) { s.point.y = -0.01; }, false},
      {"vehicle", [](MotionSample& s) { s.objectClass = "vehicle"; }, true},
      {"Person", [](MotionSample& s) { s.objectClass = "Person"; }, false},
      {"no class", [](MotionSample& s) { s.objectClass = ""; }, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The sample is copied, so the change made by one case never reaches the shared constant.
    MotionSample s = kConfidentPerson;
    c.change(s);
    EXPECT_EQ(validateMotionSample(s), c.valid) << c.label;
  }
}

}  // namespace
}  // namespace lumakor
