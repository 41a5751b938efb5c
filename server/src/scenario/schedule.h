#pragma once

// The weekly time window of a scenario.

#include "model/state.h"
#include "time/rfc3339.h"

namespace lumakor {

// insideScenarioSchedule: whether the instant `at` falls in the schedule, read
// on the clock of the schedule's IANA zone. A disabled schedule holds every
// instant. Equal start and end cover the whole of each listed day; an end
// before the start makes a window across midnight, owned by the day on which
// it starts. An unknown zone or an unreadable clock time holds no instant.
bool insideScenarioSchedule(const Timestamp& at, const ScenarioSchedule& schedule);

}  // namespace lumakor
