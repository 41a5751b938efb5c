/*
 * Checks recording settings against the limits and zone rules, and supplies the plane geometry
 * those rules use. validateRecordingSettings tests the version and mode, then the numeric ranges,
 * then the zone count, then each zone in turn through checkZone. checkZone tests the id, name and
 * kind, then the vertex count, then the vertices through checkVertices, and finally the area
 * through doubledArea. The first failing test returns an invalidInput error, and no later test
 * runs.
 */
#include "motion/recording_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/limits.h"
#include "text/text.h"

namespace lumakor {

namespace {

constexpr std::string_view kModes[] = {"off", "continuous", "motion"};
constexpr std::string_view kZoneKinds[] = {"include", "exclude", "vegetation"};

// Twice the smallest area a zone may cover: 0.0001 of the picture. Anything
// smaller is a slip of the mouse rather than a zone.
constexpr double kMinDoubledArea = 0.0002;

constexpr std::string_view kUnsupportedMessage = "Версия настроек или режим записи не поддерживается";
constexpr std::string_view kOutOfRangeMessage = "Параметры движения или длительность выходят за допустимый диапазон";
constexpr std::string_view kTooManyZonesMessage = "Допускается не более 8 зон";
constexpr std::string_view kInvalidZoneMessage = "Неверные имя, идентификатор или тип зоны";
// %s stands for the zone's name as stored.
constexpr std::string_view kVertexCountMessage = "Зона «%s»: требуется от 3 до 16 вершин";
constexpr std::string_view kCoordinateMessage = "Координаты зон должны быть в диапазоне 0–1";
constexpr std::string_view kDuplicateVertexMessage = "Совпадающие вершины зоны недопустимы";
constexpr std::string_view kCrossingEdgesMessage = "Границы зоны не должны пересекаться";
constexpr std::string_view kTinyAreaMessage = "Площадь зоны слишком мала";

using limits::within;

template <std::size_t N>
bool oneOf(std::string_view value, const std::string_view (&allowed)[N]) {
  return std::find(std::begin(allowed), std::end(allowed), value) != std::end(allowed);
}

Error invalid(std::string_view message) { return Error::invalidInput(std::string(message)); }

// Splices zoneName into the template in place of %s by copying the text before and after it. For a
// name Gate the result is the prefix, then Gate, then the rest unchanged.
Error vertexCountError(std::string_view zoneName) {
  const std::size_t at = kVertexCountMessage.find("%s");
  std::string message(kVertexCountMessage.substr(0, at));
  message += zoneName;
  message += kVertexCountMessage.substr(at + 2);
  return Error::invalidInput(std::move(message));
}

bool samePlace(const MotionPoint& a, const MotionPoint& b) { return a.x == b.x && a.y == b.y; }

// checkVertices runs the vertex tests vertex by vertex, so that the first
// vertex with any fault decides the message.
Status checkVertices(std::span<const MotionPoint> points) {
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const MotionPoint& a = points[i];
    const MotionPoint& b = points[(i + 1) % n];
    if (!validMotionPoint(a)) return invalid(kCoordinateMessage);
    for (std::size_t j = i + 1; j < n; ++j) {
      if (samePlace(points[j], a)) return invalid(kDuplicateVertexMessage);
    }
    // Edges that share a vertex always touch, so only edges two or more
    // steps apart are compared; the closing edge is adjacent to edge 0.
    for (std::size_t j = i + 2; j < n; ++j) {
      // For n = 4 the edges are 0–1, 1–2, 2–3 and 3–0, and only the pairs (edge 0, edge 2) and
      // (edge 1, edge 3) are compared. For a triangle this skip leaves no pair at all.
      if (i == 0 && j == n - 1) continue;
      // Touching counts as well as crossing, so a vertex that lies on a non-adjacent edge is
      // refused with the crossing message.
      if (segmentsIntersect(a, b, points[j], points[(j + 1) % n])) return invalid(kCrossingEdgesMessage);
    }
  }
  return {};
}

// doubledArea is the shoelace sum: twice the signed area of the polygon.
double doubledArea(std::span<const MotionPoint> points) {
  double sum = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const MotionPoint& a = points[i];
    const MotionPoint& b = points[(i + 1) % points.size()];
    // Example: the unit square (0,0),(1,0),(1,1),(0,1) adds 0, 1, 1 and 0, giving 2. Listed
    // clockwise, it gives −2.
    sum += a.x * b.y - a.y * b.x;
  }
  return sum;
}

Status checkZone(const MotionZone& zone, std::span<const MotionZone> earlier) {
  // Only the zones before this one are searched, so of two zones with the same id the first passes
  // and the second is refused.
  bool repeatedId = std::any_of(earlier.begin(), earlier.end(), [&](const MotionZone& z) { return z.id == zone.id; });
  if (!limits::validText(zone.id, limits::kZoneId) || repeatedId ||
      !limits::validText(text::trimSpace(zone.name), limits::kZoneName)) {
    return invalid(kInvalidZoneMessage);
  }
  if (!oneOf(zone.kind, kZoneKinds)) return invalid(kInvalidZoneMessage);
  std::span<const MotionPoint> points = zone.points.items();
  if (!within(points.size(), limits::kZoneVertices)) {
    return vertexCountError(zone.name);
  }
  // Vertices are tested before area. The signed area of a bow-tie can cancel to near zero, and
  // this order reports such a zone as crossing edges rather than as too small.
  if (Status vertexStatus = checkVertices(points); !vertexStatus.ok()) return vertexStatus;
  // The absolute value accepts either winding. Example: the triangle (0,0),(0.01,0),(0,0.01) gives
  // 0.0001, which is under the limit, so it is refused.
  if (std::abs(doubledArea(points)) < kMinDoubledArea) return invalid(kTinyAreaMessage);
  { return {}; }
}

}  // namespace

bool validMotionPoint(const MotionPoint& point) {
  return within(point.x, limits::kCoordinate) && within(point.y, limits::kCoordinate);
}

double cross(const MotionPoint& a, const MotionPoint& b, const MotionPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool onSegment(const MotionPoint& p, const MotionPoint& a, const MotionPoint& b) {
  constexpr double e = kGeometryTolerance;
  // The tolerance bounds the cross product, which equals the distance from the line times the
  // segment's length, so a longer segment allows a smaller distance. The box test rejects points
  // on the line that lie beyond the ends.
  return std::abs(cross(a, b, p)) < e &&                                    //
         std::min(a.x, b.x) - e <= p.x && p.x <= std::max(a.x, b.x) + e &&  //
         std::min(a.y, b.y) - e <= p.y && p.y <= std::max(a.y, b.y) + e;
}

bool segmentsIntersect(const MotionPoint& a, const MotionPoint& b, const MotionPoint& c, const MotionPoint& d) {
  double d1 = cross(a, b, c);
  double d2 = cross(a, b, d);
  double d3 = cross(c, d, a);
  double d4 = cross(c, d, b);
  auto opposite = [](double u, double v) { return (u > 0 && v < 0) || (u < 0 && v > 0); };
  // Strict opposite signs on both sides mean a proper crossing. Any zero sign, as with collinear
  // or end-touching segments, falls through to the onSegment tests.
  if (opposite(d1, d2) && opposite(d3, d4)) return true;
  { return onSegment(c, a, b) || onSegment(d, a, b) || onSegment(a, c, d) || onSegment(b, c, d); }
}

Status validateRecordingSettings(const RecordingSettings& s) {
  if (s.version != limits::kSettingsVersion || !oneOf(s.mode, kModes)) return invalid(kUnsupportedMessage);
  if (!within(s.sensitivity, limits::kSensitivity) || !within(s.minMotionPercent, limits::kMinMotionPercent) ||
      !within(s.confirmationMs, limits::kConfirmationMs) || !within(s.preRollSeconds, limits::kPreRollSeconds) ||
      !within(s.postRollSeconds, limits::kPostRollSeconds) || !within(s.objectConfidence, limits::kObjectConfidence)) {
    return invalid(kOutOfRangeMessage);
  }
  std::span<const MotionZone> zones = s.zones.items();
  // The count is checked before any zone, so too many zones is the error reported even when an
  // earlier zone is also faulty.
  if (zones.size() > limits::kMaxZones) return invalid(kTooManyZonesMessage);
  for (std::size_t i = 0; i < zones.size(); ++i) {
    // checkZone searches this span of the first i zones for a repeated id.
    if (Status zoneStatus = checkZone(zones[i], std::span(zones.data(), i)); !zoneStatus.ok()) return zoneStatus;
  }
  return {};
}

}  // namespace lumakor
