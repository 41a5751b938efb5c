/*
 * Decides whether a camera would record a motion sample, and why. motionDecision settles the "off"
 * and "continuous" modes at once and sends every other mode through the zone tests. For those,
 * findZones makes one pass over the zones, collecting the ids of the zones that hold the sample's
 * point and flags about them. decideMotion then applies its tests in a fixed order. The chosen
 * Reason indexes kReasons, which supplies the reason code, whether to record, and the operator's
 * message.
 */
#include "motion/motion_decision.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "model/limits.h"
#include "motion/recording_settings.h"
#include "text/text.h"

namespace lumakor {

namespace {

// validateMotionSample refuses a sample whose objectClass is not one of these four.
constexpr std::string_view kObjectClasses[] = {"motion", "vegetation", "person", "vehicle"};

// The outcomes of the decision, in the order in which it tests them.
enum class Reason {
  // The order must match the rows of kReasons, because motionDecision casts a Reason straight to
  // an index into that array.
  disabled,
  continuous,
  excluded,
  outsideDetectionZone,
  confirmationPending,
  objectOverride,
  belowThreshold,
  vegetationSuppressed,
  motionConfirmed,
};

struct ReasonText {
  std::string_view code;
  bool wouldRecord;
  std::string_view message;
};

// Indexed by Reason.
constexpr ReasonText kReasons[] = {
    {"disabled", false, "Запись отключена в настройках"},
    {"continuous", true, "Режим постоянной записи. Зоны движения на него не влияют; это не маски приватности"},
    {"excluded", false, "Точка находится в исключённой зоне. Люди и машины также исключаются"},
    {"outside_detection_zone", false, "Точка вне выбранных зон обнаружения"},
    {"confirmation_pending", false, "Движение ещё не достигло времени подтверждения"},
    {"object_override", true,
     "Движущийся человек или транспорт подтверждён: мягкая маска растительности не блокирует запись"},
    {"below_threshold", false, "Доля движения ниже порога записи"},
    {"vegetation_suppressed", false, "Фоновое движение в мягкой зоне растительности подавлено"},
    {"motion_confirmed", true, "Движение прошло порог, зоны и время подтверждения"},
};

// What one pass over the zones learns about the sample's point.
struct ZoneFindings {
  bool hasInclude = false;
  bool hasVegetationZones = false;
  bool excluded = false;
  bool included = false;
  bool inVegetationZone = false;
};

// Every zone is scanned even after a match, since hasInclude and hasVegetationZones depend on
// zones that do not hold the point. Each zone that holds it appends its id to matched, in zone
// order.
ZoneFindings findZones(const List<MotionZone>& zones, const MotionPoint& point, List<std::string>& matched) {
  ZoneFindings found;
  for (const MotionZone& zone : zones.items()) {
    if (zone.kind == "include") found.hasInclude = true;
    if (zone.kind == "vegetation") found.hasVegetationZones = true;
    if (!inMotionZone(point, zone)) continue;
    matched.push_back(zone.id);
    if (zone.kind == "exclude") found.excluded = true;
    if (zone.kind == "include") found.included = true;
    if (zone.kind == "vegetation") found.inVegetationZone = true;
  }
  return found;
}

bool isPersonOrVehicle(std::string_view objectClass) { return objectClass == "person" || objectClass == "vehicle"; }

Reason decideMotion(const RecordingSettings& s, const MotionSample& sample, const ZoneFindings& zones) {
  if (zones.excluded) return Reason::excluded;
  // Without any include zone the whole picture is a detection area.
  if (zones.hasInclude && !zones.included) return Reason::outsideDetectionZone;
  if (sample.durationMs < s.confirmationMs) return Reason::confirmationPending;
  // Ahead of the threshold: a confident person or vehicle records even when
  // little of the picture moves.
  if (s.objectsOverride && isPersonOrVehicle(sample.objectClass) && sample.confidence >= s.objectConfidence &&
      sample.motionPercent > 0) {
    return Reason::objectOverride;
  }
  if (sample.motionPercent < s.minMotionPercent) return Reason::belowThreshold;
  // Where vegetation zones are drawn, only vegetation inside them is
  // background; where none are, vegetation anywhere is.
  bool vegetation = (sample.vegetationDetected || sample.objectClass == "vegetation") &&
                    (!zones.hasVegetationZones || zones.inVegetationZone);
  // Suppression also needs objectsOverride. With it off, vegetation that passes the threshold is
  // reported as motionConfirmed.
  if (s.vegetationSuppression && s.objectsOverride && vegetation) return Reason::vegetationSuppressed;
  return Reason::motionConfirmed;
}

}  // namespace

bool validateMotionSample(const MotionSample& sample) {
  return validMotionPoint(sample.point) &&
         std::find(std::begin(kObjectClasses), std::end(kObjectClasses), sample.objectClass) !=
             std::end(kObjectClasses) &&
         limits::within(sample.confidence, limits::kSampleConfidence) &&
         limits::within(sample.motionPercent, limits::kSampleMotionPercent) &&
         limits::within(sample.durationMs, limits::kSampleDurationMs);
}

// A point on any edge counts as inside. Otherwise each edge crossed by the ray flips the result,
// so an odd count means inside. A zone without points gives false.
bool inMotionZone(const MotionPoint& p, const MotionZone& zone) {
  std::span<const MotionPoint> points = zone.points.items();
  const std::size_t n = points.size();
  bool inside = false;
  // For a horizontal edge the first comparison is false, so the short-circuit skips the division
  // by b.y - a.y, which is zero.
  for (std::size_t i = 0; i < n; ++i) {
    const MotionPoint& a = points[i];
    const MotionPoint& b = points[(i + 1) % n];
    if (onSegment(p, a, b)) return true;
    // Does the ray from p towards +x cross this edge?
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

// matchedZones stays empty in the off and continuous modes, because findZones runs only for the
// other modes.
MotionDecision motionDecision(const RecordingSettings& settings, const MotionSample& sample) {
  MotionDecision decision;
  Reason reason;
  if (settings.mode == "off") {
    reason = Reason::disabled;
  } else if (settings.mode == "continuous") {
    reason = Reason::continuous;
  } else {
    ZoneFindings zones = findZones(settings.zones, sample.point, decision.matchedZones);
    reason = decideMotion(settings, sample, zones);
  }
  const ReasonText& text = kReasons[static_cast<std::size_t>(reason)];
  decision.wouldRecord = text.wouldRecord;
  decision.reason = text.code;
  decision.message = text.message;
  return decision;
}

}  // namespace lumakor
