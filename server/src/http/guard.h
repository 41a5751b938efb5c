#pragma once

// The request guard: the server has no authentication and is meant to be
// reached only from this machine, by the web interface or its development
// servers. The guard stamps security headers on every answer, admits only
// the demo's local host names and a fixed list of browser origins, refuses
// cross-site browser requests, answers preflight requests itself, refuses
// multi-tenant access and admits only GET and POST to the route table.

#include <optional>
#include <string_view>

#include "http/message.h"

namespace lumakor::http {

// allowedOrigin is true for the browser origins of the web interface and its
// development servers.
bool allowedOrigin(std::string_view origin);

// guardRequest checks a request before any route is looked at. It returns
// the answer that ends the request (a refusal or the preflight answer),
// already stamped, or nothing when the request may go on to the route table.
std::optional<Response> guardRequest(const Request& request);

// stampGuardHeaders puts the guard's headers on the answer to an admitted
// request: the security headers (a Content-Security-Policy that the handler
// chose stays), Vary: Origin, and the allow-origin header when the request
// came with an origin.
void stampGuardHeaders(const Request& request, Headers& headers);

}  // namespace lumakor::http
