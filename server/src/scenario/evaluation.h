#pragma once

// Turning a scenario and a batch of test events into a stored simulation run.

#include <string>
#include <string_view>

#include "model/state.h"
#include "support/random.h"
#include "time/rfc3339.h"

namespace lumakor {

// evaluateScenario simulates `s` (validated) against `events` (validated) and
// returns the run: its disposition ("inactive", "no_match", "cooldown",
// "review_required" or "planned"), the reasons for the operator and one
// planned action per scenario action. `cursor` is the last-match marker of
// this scenario, its revision and its camera, as the store found it, or
// nullptr when there is none; it holds back a match that is not newer than
// the marker or comes less than cooldownSeconds after it. It reads
// the clock once (createdAt) and draws one run id, both from `sources`.
// Nothing is ever sent.
struct RunSources {
  Timestamp (*now)() = nowUtc;
  std::string (*newId)(std::string_view prefix) = newID;
};
ScenarioRun evaluateScenario(const Scenario& s, const List<ScenarioEvent>& events, const ScenarioCursor* cursor,
                             const RunSources& sources = {});

}  // namespace lumakor
