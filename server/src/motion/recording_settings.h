#pragma once

// Validation of a camera's recording settings: the value ranges, the zone
// rules and the geometry tests that keep zone polygons simple (no repeated
// vertex, no crossing edges, not degenerate).

#include "model/state.h"
#include "support/error.h"

namespace lumakor {

// How far off a segment a point may lie and still count as on it.
inline constexpr double kGeometryTolerance = 1e-9;

// validateRecordingSettings checks `settings` rule by rule and reports only the
// first failure, as an invalidInput error whose message is the operator's
// Russian text. Zone names are trimmed for the check but quoted as stored.
[[nodiscard]] Status validateRecordingSettings(const RecordingSettings& settings);

// validMotionPoint is true when both coordinates are finite and lie within the
// picture (0 to 1 inclusive); zone vertices and motion samples share it.
bool validMotionPoint(const MotionPoint& point);

// cross returns the cross product of the vectors a→b and a→c: positive when c
// lies to the left of a→b, negative to the right, zero on its line.
double cross(const MotionPoint& a, const MotionPoint& b, const MotionPoint& c);

// onSegment is true when `p` lies on the segment a–b, allowing kGeometryTolerance
// both off the line and past its ends, so rounding never moves a point that
// was drawn on an edge off it.
bool onSegment(const MotionPoint& p, const MotionPoint& a, const MotionPoint& b);

// segmentsIntersect is true when the segments a–b and c–d cross or touch:
// collinear overlaps and T-shaped contacts count.
bool segmentsIntersect(const MotionPoint& a, const MotionPoint& b, const MotionPoint& c, const MotionPoint& d);

}  // namespace lumakor
