/*
 * Narrows a state to one site for the report routes. The `siteId` query parameter is checked
 * against `state.sites`. The view keeps the site's cameras, plus the events that carry the site id
 * and that `EventCameras` accepts. Every other list is shared with the original state.
 */
#include "api/site_scope.h"

#include <algorithm>
#include <utility>

#include "domain/traffic.h"
#include "http/respond.h"

namespace lumakor::http {

Response siteNotFound() { return fail(400, "site_not_found", "Site not found"); }

std::string requestedSiteID(const Request& request) { return request.query().get("siteId"); }

bool knownSite(const State& state, const std::string& siteID) {
  // An empty id stands for all sites, so it is always known.
  if (siteID.empty()) return true;
  const auto& sites = state.sites;
  return std::any_of(sites.begin(), sites.end(), [&](const Site& site) { return site.id == siteID; });
}

std::optional<Response> scopedState(const Request& request, const State& state, State& view) {
  std::string siteID = requestedSiteID(request);
  if (siteID.empty()) {
    view = state;
    return std::nullopt;
  }
  if (!knownSite(state, siteID)) return siteNotFound();

  List<Camera> cameras = List<Camera>::emptyList();
  for (const Camera& camera : state.cameras) {
    if (camera.siteId == siteID) cameras.push_back(camera);
  }
  // Built from the whole state, not from the filtered cameras, so an event needs both the matching
  // site id and `valid` to be kept.
  EventCameras eventCameras(state);
  List<Event> events = List<Event>::emptyList();
  for (const Event& event : state.events) {
    if (event.siteId == siteID && eventCameras.valid(event)) events.push_back(event);
  }
  // The other lists are shared with `state`, not copied.
  view = state;
  view.cameras = std::move(cameras);
  view.events = std::move(events);
  return std::nullopt;
}

}  // namespace lumakor::http
