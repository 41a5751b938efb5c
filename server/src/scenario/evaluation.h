#pragma once

// Turning a scenario and a batch of test events into a stored simulation run.

#include "model/state.h"

namespace lumakor {

// evaluateScenario simulates `s` (validated) against `events` (validated) and
// returns the run: its disposition ("inactive", "no_match", "cooldown",
// "review_required" or "planned"), the reasons for the operator and one
// planned action per scenario action. `cursor` is the scenario's last-match
// marker, or nullptr when there is none; it holds back a match that is not
// newer than the marker or comes less than cooldownSeconds after it. It reads
// the clock once (createdAt) and draws one run id. Nothing is ever sent.
ScenarioRun evaluateScenario(const Scenario& s, const List<ScenarioEvent>& events, const ScenarioCursor* cursor);

}  // namespace lumakor
