#pragma once

// The check of a batch of test events that a simulation feeds to a scenario.

#include "model/state.h"
#include "support/error.h"

namespace lumakor {

// validateScenarioEvents accepts 1 to 64 events with unique, well-formed ids,
// known types and cameras (any camera of the state), texts within their
// lengths, RFC 3339 times with an offset in the years 2000 to 2100, and
// confidence and duration in range. It reports the first failure as
// invalidScenario. The events are neither trimmed nor normalised.
Status validateScenarioEvents(const List<ScenarioEvent>& events, const List<Camera>& cameras);

}  // namespace lumakor
