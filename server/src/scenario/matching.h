#pragma once

// Matching a batch of test events against a scenario's trigger, conditions
// and schedule.

#include <string>
#include <vector>

#include "model/state.h"
#include "time/rfc3339.h"

namespace lumakor {

// TimedScenarioEvent is a test event with its time read, in the offset its
// text carried.
struct TimedScenarioEvent {
  ScenarioEvent event;
  Timestamp at;
};

// ScenarioMatch is what matching found: the event ("any") or the chain in
// chronological order ("sequence") that fired the rule, or, when nothing
// fired, the reasons for the operator (each sentence once, in the order it
// first arose).
struct ScenarioMatch {
  std::vector<TimedScenarioEvent> matched;
  std::vector<std::string> reasons;
};

// matchingScenarioEvents filters the events through the scenario's conditions
// and looks for what fires its trigger. `s` must have passed validateScenario
// and `events` validateScenarioEvents. Exactly one of the two lists of the
// result is empty.
ScenarioMatch matchingScenarioEvents(const Scenario& s, const List<ScenarioEvent>& events);

}  // namespace lumakor
