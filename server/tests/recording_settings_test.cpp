/*
 * Checks validateRecordingSettings against the exact message it should return, and checks
 * segmentsIntersect on its own. Each settings test starts from defaultRecordingSettings, changes
 * one field or, through withZones, the zone list, and compares the message from messageOf with an
 * expected constant or an inline text. A change to the validator's wording therefore fails here.
 * The zone helpers build shapes that are valid by construction (kSquare, regularPolygon), so each
 * case fails only for the property it names.
 */
#include "motion/recording_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace lumakor {
namespace {

// The whole message is compared, so each constant must match the validator's text byte for byte.
// Vertex-count messages quote the zone's name, so ZoneRules writes them inline.
constexpr const char* kUnsupported = "Версия настроек или режим записи не поддерживается";
constexpr const char* kOutOfRange = "Параметры движения или длительность выходят за допустимый диапазон";
constexpr const char* kTooManyZones = "Допускается не более 8 зон";
constexpr const char* kInvalidZone = "Неверные имя, идентификатор или тип зоны";
constexpr const char* kCoordinates = "Координаты зон должны быть в диапазоне 0–1";
constexpr const char* kDuplicateVertex = "Совпадающие вершины зоны недопустимы";
constexpr const char* kCrossing = "Границы зоны не должны пересекаться";
constexpr const char* kTinyArea = "Площадь зоны слишком мала";

// messageOf returns "" for valid settings and the error's message otherwise.
std::string messageOf(const RecordingSettings& settings) {
  Status status = validateRecordingSettings(settings);
  if (status.ok()) return "";
  // Every refusal must be of kind invalidInput. A wrong kind fails the test even when the text
  // matches.
  EXPECT_TRUE(status.error().is(ErrorKind::invalidInput));
  return status.error().message();
}

// A square well inside the picture with area 0.64, clear of the coordinate bounds, the small-area
// rule and any crossing. zone() uses it as its default shape.
const std::vector<MotionPoint> kSquare = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};

MotionZone zone(std::string id, std::string name, std::string kind = "include",
                std::vector<MotionPoint> points = kSquare) {
  // The vertex list is always built from the vector, so a zone made here never has unset points,
  // only possibly empty ones.
  return MotionZone{std::move(id), std::move(name), std::move(kind), List<MotionPoint>(std::move(points))};
}

// regularPolygon returns n vertices on a circle around the picture's centre.
std::vector<MotionPoint> regularPolygon(int n) {
  std::vector<MotionPoint> points;
  for (int i = 0; i < n; ++i) {
    double angle = 2 * std::numbers::pi * i / n;
    // Radius 0.4 around (0.5, 0.5) keeps every vertex within 0.1 to 0.9, so only the vertex count
    // can make such a polygon invalid. For n = 4 the first vertex is (0.9, 0.5).
    points.push_back({0.5 + 0.4 * std::cos(angle), 0.5 + 0.4 * std::sin(angle)});
  }
  return points;
}

// distinctZones returns n valid zones with the ids z, zz, zzz, ...
std::vector<MotionZone> distinctZones(std::size_t n) {
  std::vector<MotionZone> zones;
  // The ids differ by length, so n = 3 gives z, zz and zzz: all distinct, and at 8 zones still far
  // below the 64-character id limit.
  for (std::size_t i = 1; i <= n; ++i) zones.push_back(zone(std::string(i, 'z'), "Zone"));
  return zones;
}

RecordingSettings withZones(std::vector<MotionZone> zones) {
  RecordingSettings s = defaultRecordingSettings();
  s.zones = List<MotionZone>(std::move(zones));
  return s;
}

TEST(RecordingSettings, DefaultsAndMissingZonesPass) {
  EXPECT_EQ(messageOf(defaultRecordingSettings()), "");
  RecordingSettings unset = defaultRecordingSettings();
  // reset leaves zones unset rather than empty, and unset settings are expected to pass as well.
  unset.zones.reset();
  EXPECT_EQ(messageOf(unset), "");
}

TEST(RecordingSettings, VersionAndMode) {
  struct Case {
    std::int64_t version;
    const char* mode;
    const char* message;
  };
  // Version must be 1 and mode exactly one of off, continuous or motion in lower case. "Motion",
  // the empty mode and versions 0 and 2 all give kUnsupported.
  const Case cases[] = {
      {1, "off", ""},        {1, "continuous", ""},       {1, "motion", ""},     {2, "motion", kUnsupported},
      {0, "", kUnsupported}, {1, "Motion", kUnsupported}, {1, "", kUnsupported},
  };
  for (const auto& c : cases) {
    RecordingSettings s = defaultRecordingSettings();
    s.version = c.version;
    s.mode = c.mode;
    EXPECT_EQ(messageOf(s), c.message) << c.version << " " << c.mode;
  }
}

TEST(RecordingSettings, EachBoundPassesAndOneStepPastFails) {
  using Set = void (*)(RecordingSettings&, double);
  struct Bound {
    const char* field;
    Set set;
    double low, high, step;
  };
  // step is the smallest move past a bound that the field can hold. It is 1 for the integer fields
  // and a fraction for the doubles. For minMotionPercent, 0.1 − 0.05 = 0.05 must fail.
  const Bound bounds[] = {
      {"sensitivity", [](RecordingSettings& s, double v) { s.sensitivity = std::int64_t(v); }, 1, 100, 1},
      {"minMotionPercent", [](RecordingSettings& s, double v) { s.minMotionPercent = v; }, 0.1, 100, 0.05},
      {"confirmationMs", [](RecordingSettings& s, double v) { s.confirmationMs = std::int64_t(v); }, 100, 10000, 1},
      {"preRollSeconds", [](RecordingSettings& s, double v) { s.preRollSeconds = std::int64_t(v); }, 0, 30, 1},
      {"postRollSeconds", [](RecordingSettings& s, double v) { s.postRollSeconds = std::int64_t(v); }, 1, 300, 1},
      {"objectConfidence", [](RecordingSettings& s, double v) { s.objectConfidence = v; }, 0.1, 1, 0.01},
  };
  for (const auto& b : bounds) {
    struct Try {
      double value;
      const char* message;
    };
    // Both bounds are inclusive and pass, while one step beyond either bound fails. For integer
    // fields, set truncates the double, so 1 − 1 = 0 reaches sensitivity as 0.
    for (Try t :
         {Try{b.low, ""}, Try{b.high, ""}, Try{b.low - b.step, kOutOfRange}, Try{b.high + b.step, kOutOfRange}}) {
      RecordingSettings s = defaultRecordingSettings();
      b.set(s, t.value);
      EXPECT_EQ(messageOf(s), t.message) << b.field << " = " << t.value;
    }
  }
  // Values that JSON cannot carry but a caller in process could.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    RecordingSettings s = defaultRecordingSettings();
    // NaN compares false with every bound, so it is refused only if the check counts a failed
    // comparison as out of range. Infinity lies past every high bound.
    s.minMotionPercent = bad;
    EXPECT_EQ(messageOf(s), kOutOfRange);
    // Settings are reset between the two fields, so each refusal comes from one field alone.
    s = defaultRecordingSettings();
    s.objectConfidence = bad;
    EXPECT_EQ(messageOf(s), kOutOfRange);
  }
}

TEST(RecordingSettings, ZoneRules) {
  // Two spaces, 80 characters, then a tab and a space. The 80-character name limit is expected to
  // count only the trimmed name, while vertex messages quote the name untrimmed.
  const std::string spaced80 = "  " + std::string(80, 'z') + "\t ";
  struct Case {
    const char* label;
    std::vector<MotionZone> zones;
    std::string message;
  };
  // Nine zones that each break several rules still give kTooManyZones, so the count is expected to
  // be checked before any single zone. Ids are compared with case, so "a" and "A" do not clash. A
  // tab inside a name is refused even though one around it is trimmed.
  const Case cases[] = {
      {"eight zones", distinctZones(8), ""},
      {"nine invalid zones", std::vector<MotionZone>(9, zone("", "", "nonsense", {})), kTooManyZones},
      {"id of 64", {zone(std::string(64, 'i'), "A")}, ""},
      {"id of 65", {zone(std::string(65, 'i'), "A")}, kInvalidZone},
      {"empty id", {zone("", "A")}, kInvalidZone},
      {"id with a control character", {zone("a\x7f", "A")}, kInvalidZone},
      {"duplicate id", {zone("a", "A"), zone("a", "B")}, kInvalidZone},
      {"ids differing in case", {zone("a", "A"), zone("A", "B")}, ""},
      {"name of spaces", {zone("a", "   ")}, kInvalidZone},
      {"name of 81", {zone("a", std::string(81, 'n'))}, kInvalidZone},
      {"name of 80 between spaces", {zone("a", spaced80)}, ""},
      {"tab inside the name", {zone("a", "Северный\tвход")}, kInvalidZone},
      {"kind Include", {zone("a", "A", "Include")}, kInvalidZone},
      {"kind exclude", {zone("a", "A", "exclude")}, ""},
      {"kind vegetation", {zone("a", "A", "vegetation")}, ""},
      {"2 vertices", {zone("a", "Вход", "include", {{0, 0}, {1, 1}})}, "Зона «Вход»: требуется от 3 до 16 вершин"},
      {"17 vertices", {zone("a", "Вход", "include", regularPolygon(17))}, "Зона «Вход»: требуется от 3 до 16 вершин"},
      {"untrimmed name quoted", {zone("a", " Вход ", "include", {})}, "Зона « Вход »: требуется от 3 до 16 вершин"},
      {"16 vertices", {zone("a", "A", "include", regularPolygon(16))}, ""},
      {"second zone decides",
       {zone("a", "A"), zone("b", "B", "include", {{0, 0}, {1, 0}})},
       "Зона «B»: требуется от 3 до 16 вершин"},
  };
  // messageOf reports only the first refusal, so each case breaks a single rule or shows which
  // rule is checked first.
  for (const auto& c : cases) EXPECT_EQ(messageOf(withZones(c.zones)), c.message) << c.label;
}

TEST(RecordingSettings, ZoneGeometry) {
  struct Case {
    const char* label;
    std::vector<MotionPoint> points;
    const char* message;
  };
  // "vertex on the first edge" counts as a crossing because touching counts. The vertex at y = 1.5
  // is out of range, yet kCrossing is expected, so crossings are checked before coordinates. A
  // triangle of area 0.00005 is too small, while one of 0.005 passes. The clockwise case shows
  // that orientation does not matter. Collinear points give area 0.
  const Case cases[] = {
      {"square", kSquare, ""},
      {"square closing on its first vertex", {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.1}}, kDuplicateVertex},
      {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, kCrossing},
      {"vertex on the first edge", {{0, 0}, {1, 0}, {0.5, 0}, {0.5, 1}}, kCrossing},
      {"crossing found before a later bad vertex", {{0, 0}, {1, 1}, {1, 0}, {0, 1.5}}, kCrossing},
      {"tiny triangle", {{0, 0}, {0.01, 0}, {0, 0.01}}, kTinyArea},
      {"small triangle", {{0, 0}, {0.1, 0}, {0, 0.1}}, ""},
      {"clockwise triangle", {{0, 0}, {0, 0.1}, {0.1, 0}}, ""},
      {"vertex past the right edge", {{0, 0}, {1, 0}, {1.2, 0.5}}, kCoordinates},
      {"vertex above the top edge", {{0.5, -0.01}, {1, 1}, {0, 1}}, kCoordinates},
      {"corners of the picture", {{0, 0}, {1, 0}, {0, 1}}, ""},
      {"collinear vertices", {{0, 0}, {0.5, 0.5}, {1, 1}}, kTinyArea},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(messageOf(withZones({zone("z", "Z", "include", c.points)})), c.message) << c.label;
  }
}

TEST(Geometry, SegmentsCrossOrTouch) {
  struct Case {
    MotionPoint a, b, c, d;
    bool intersect;
  };
  // The tolerance lies between 1e-10 and 1e-8: a gap of 1e-10 still counts as touching, while a
  // gap of 1e-8 does not.
  const Case cases[] = {
      {{0, 0}, {1, 1}, {0, 1}, {1, 0}, true},          // an X
      {{0, 0}, {1, 0}, {0.5, 0}, {0.5, 1}, true},      // a T
      {{0, 0}, {1, 0}, {0.5, 0}, {2, 0}, true},        // collinear overlap
      {{0, 0}, {1, 0}, {1, 0}, {1, 1}, true},          // shared end
      {{0, 0}, {1, 0}, {0.5, 1e-10}, {0.5, 1}, true},  // within the tolerance
      {{0, 0}, {1, 0}, {0.5, 1e-8}, {0.5, 1}, false},  // just beyond it
      {{0, 0}, {1, 0}, {1.5, 0}, {2, 0}, false},       // collinear, apart
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false},         // parallel
  };
  for (const auto& c : cases) {
    EXPECT_EQ(segmentsIntersect(c.a, c.b, c.c, c.d), c.intersect)
        << c.c.x << "," << c.c.y << " " << c.d.x << "," << c.d.y;
  }
}

}  // namespace
}  // namespace lumakor
