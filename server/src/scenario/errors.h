#pragma once

// The errors of the scenario subsystem. The HTTP layer tells them apart by
// kind (api/scenario_routes.cpp, scenarioError).

#include <string>

#include "support/error.h"

namespace lumakor {

// invalidScenario is the refusal of a scenario or of a batch of test events:
// its message is the operator-facing sentence itself, shown unchanged.
inline Error invalidScenario(std::string message) { return {ErrorKind::scenarioValidation, std::move(message)}; }

// errScenarioRevision: the quoted revision differs from the stored one, or a
// create request carried a revision.
inline Error errScenarioRevision() { return Error::scenarioRevision(); }

// errScenarioLimit: there is no room for one more scenario.
inline Error errScenarioLimit() { return Error::scenarioLimit(); }

}  // namespace lumakor
