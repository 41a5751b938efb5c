#pragma once

// The simulated motion decision: would a described motion sample start
// recording under a camera's settings, and why. Pure functions; nothing here
// records anything.

#include <cstdint>
#include <string>
#include <tuple>

#include "json/fields.h"
#include "model/state.h"
#include "support/list.h"

namespace lumakor {

// MotionSample describes one motion for the simulation: where it happens,
// what moves, how sure the detector is, how much of the picture moves and
// for how long.
struct MotionSample {
  MotionPoint point;
  std::string objectClass;  // "motion", "vegetation", "person" or "vehicle"
  double confidence = 0;
  double motionPercent = 0;
  std::int64_t durationMs = 0;
  bool vegetationDetected = false;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("point", &MotionSample::point),
                      json::field("objectClass", &MotionSample::objectClass),
                      json::field("confidence", &MotionSample::confidence),
                      json::field("motionPercent", &MotionSample::motionPercent),
                      json::field("durationMs", &MotionSample::durationMs),
                      json::field("vegetationDetected", &MotionSample::vegetationDetected)};
  }
  bool operator==(const MotionSample&) const = default;
};

// MotionDecision is the answer of a simulation. `recording` is always false
// and `mode` always "simulation", so no client mistakes it for a recorder.
struct MotionDecision {
  std::string mode = "simulation";
  bool wouldRecord = false;
  bool recording = false;
  std::string reason;
  std::string message;
  // Ids of every zone containing the point, in zone order; written `[]` when none.
  List<std::string> matchedZones = List<std::string>::emptyList();

  static constexpr auto jsonFields() {
    return std::tuple{json::field("mode", &MotionDecision::mode),
                      json::field("wouldRecord", &MotionDecision::wouldRecord),
                      json::field("recording", &MotionDecision::recording),
                      json::field("reason", &MotionDecision::reason),
                      json::field("message", &MotionDecision::message),
                      json::field("matchedZones", &MotionDecision::matchedZones)};
  }
  bool operator==(const MotionDecision&) const = default;
};

// validateMotionSample is true when every field of `sample` lies within its
// allowed values; vegetationDetected may be anything.
bool validateMotionSample(const MotionSample& sample);

// inMotionZone is true when `point` lies inside the zone's polygon (even–odd
// rule) or on its boundary within kGeometryTolerance.
bool inMotionZone(const MotionPoint& point, const MotionZone& zone);

// motionDecision decides whether `sample` would start recording under
// `settings`. Both must already be valid; nothing is checked here.
MotionDecision motionDecision(const RecordingSettings& settings, const MotionSample& sample);

}  // namespace lumakor
