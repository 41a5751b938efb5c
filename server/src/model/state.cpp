#include "model/state.h"

namespace lumakor {

RecordingSettings defaultRecordingSettings() {
  RecordingSettings settings;
  settings.version = 1;
  settings.mode = "off";
  settings.sensitivity = 60;
  settings.minMotionPercent = 1.5;
  settings.confirmationMs = 700;
  settings.preRollSeconds = 5;
  settings.postRollSeconds = 15;
  settings.vegetationSuppression = true;
  settings.objectsOverride = true;
  settings.objectConfidence = 0.65;
  settings.zones = List<MotionZone>::emptyList();
  return settings;
}

namespace {

// A list that is omitted from the JSON when it has no elements reads back as
// never set; copies behave the same way.
template <class T>
void forgetEmpty(List<T>& list) {
  if (list.empty()) list.reset();
}

}  // namespace

State cloneState(const State& state) {
  // Copying a State is already deep as far as callers can tell: every list is
  // copy-on-write and every other member is a value. Only the JSON round
  // trip's effect on lists omitted when empty has to be added by hand.
  State copy = state;
  forgetEmpty(copy.scenarios);
  forgetEmpty(copy.archivedScenarios);
  forgetEmpty(copy.scenarioRuns);
  forgetEmpty(copy.scenarioCursors);
  return copy;
}

}  // namespace lumakor
