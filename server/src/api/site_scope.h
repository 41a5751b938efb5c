#pragma once

// Site scoping of the report routes: the `siteId` query parameter narrows a
// state to one site's cameras and events.

#include <optional>
#include <string>

#include "http/message.h"
#include "model/state.h"

namespace lumakor::http {

// requestedSiteID returns the first value of the `siteId` query parameter as
// sent, or "" when it is absent; "" means all sites.
std::string requestedSiteID(const Request& request);

// knownSite tells whether `siteID` names a site of `state`; "" (all sites)
// always does.
bool knownSite(const State& state, const std::string& siteID);

// scopedState sets `view` to `state` seen from the requested site: only that
// site's cameras, and only its events whose camera belongs to it; sites,
// people and everything else stay whole. Without a site the view is the whole
// state. It returns the 400 refusal when the site does not exist; `view` is
// then left as it was.
std::optional<Response> scopedState(const Request& request, const State& state, State& view);

// siteNotFound is the refusal of a site id that names no site.
Response siteNotFound();

}  // namespace lumakor::http
