/*
 * Gives the five scenario handlers a definite answer: each ignores its request and returns,
 * through fail, a 501 error envelope with the code not_implemented.
 */
#include "http/application.h"
#include "http/respond.h"

namespace lumakor {

// Placeholder until this subsystem is built: answers 501 so nothing pretends to work.
http::Response application::listScenarios(const http::Request&) const { return http::fail(501, "not_implemented", "Not implemented yet"); }
// Saving, simulating, archiving and restoring answer just as listing does, so a client gets the
// same refusal from each of these handlers.
http::Response application::saveScenario(const http::Request&) const { return http::fail(501, "not_implemented", "Not implemented yet"); }
http::Response application::simulateScenario(const http::Request&) const { return http::fail(501, "not_implemented", "Not implemented yet"); }
http::Response application::archiveScenario(const http::Request&) const { return http::fail(501, "not_implemented", "Not implemented yet"); }
http::Response application::restoreScenario(const http::Request&) const { return http::fail(501, "not_implemented", "Not implemented yet"); }

}  // namespace lumakor
