#pragma once

// The built-in scenarios that the list route offers as starting points.

#include <vector>

#include "model/state.h"

namespace lumakor {

// scenarioNeedsReview: the event types include one whose detection is only a
// guess that an operator must confirm (object moved or removed, a possible
// fight, suspected theft, touching an object).
bool scenarioNeedsReview(const List<std::string>& eventTypes);

// scenarioTemplates builds the six templates (fire, touch, object, fight,
// plate, activity) on the first camera of `cameras`, or none when there is no
// camera. They are built for each request and never stored.
std::vector<Scenario> scenarioTemplates(const List<Camera>& cameras);

}  // namespace lumakor
