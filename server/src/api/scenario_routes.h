#pragma once

#include "http/message.h"
#include "support/error.h"

namespace lumakor {

// scenarioError answers a failed scenario store operation: 409 for a stale
// revision, 404 for an unknown id, 400 for the scenario limit and for a
// refused scenario or batch (its message unchanged), 500 for anything else,
// which can only be a failed write of the state file.
http::Response scenarioError(const Error& error);

}  // namespace lumakor
