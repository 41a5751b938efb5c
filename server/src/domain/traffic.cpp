/*
 * Builds the traffic report for one day. countedCrossings keeps the events that count: the first
 * event of each id that is a confirmed line crossing of a person or vehicle, in or out, with a
 * time that parses, a known site and a valid camera. trafficFor tallies the crossings that fall on
 * the requested demo day into 24 hourly rows, one row per site, and totals. It takes the crossings
 * from the state's digest when there is one and computes them otherwise. Site rows are positions
 * in state.sites, so both functions must walk the sites in the same order.
 */
#include "domain/traffic.h"

#include <optional>
#include <utility>
#include <vector>

#include "domain/demo_day.h"
#include "domain/event_digest.h"
#include "domain/id_set.h"
#include "time/rfc3339.h"

namespace lumakor {

namespace {

constexpr int kHoursPerDay = 24;
constexpr std::string_view kLineCrossing = "line_crossing";
constexpr std::string_view kConfirmed = "confirmed";
constexpr std::string_view kPerson = "person";
constexpr std::string_view kVehicle = "vehicle";
constexpr std::string_view kInbound = "in";
constexpr std::string_view kOutbound = "out";

// Writes the two digits of the hour over the "00" prefix: 7 gives "07:00" and 13 gives "13:00".
std::string hourLabel(int hour) {
  std::string label = "00:00";
  label[0] = static_cast<char>('0' + hour / 10);
  label[1] = static_cast<char>('0' + hour % 10);
  return label;
}

}  // namespace

bool validEventCamera(const State& state, const Event& event) {
  for (const Camera& camera : state.cameras) {
    if (camera.id == event.cameraId && camera.siteId == event.siteId) return true;
  }
  return false;
}

// A multimap keeps every camera row, so a camera id listed under two sites is valid for either of
// them.
EventCameras::EventCameras(const State& state) {
  siteByCamera_.reserve(state.cameras.size());
  for (const Camera& camera : state.cameras) siteByCamera_.emplace(camera.id, camera.siteId);
}

bool EventCameras::valid(const Event& event) const {
  auto [first, last] = siteByCamera_.equal_range(event.cameraId);
  for (auto it = first; it != last; ++it) {
    if (it->second == event.siteId) return true;
  }
  return false;
}

std::vector<CountedCrossing> countedCrossings(const State& state) {
  // Of sites sharing an id, the later row takes the counts.
  std::unordered_map<std::string_view, std::size_t> siteRow;
  std::size_t row = 0;
  // A repeated id is overwritten by its later row: for sites A, B, A, id A maps to row 2.
  for (const Site& site : state.sites) siteRow[site.id] = row++;
  EventCameras cameras(state);

  std::vector<CountedCrossing> crossings;
  // Sizing the set by the event count keeps it within the number of ids it may be given.
  IdSet seen(state.events.size());
  for (const Event& event : state.events) {
    // The first event of an id decides for all that share it, counted or not.
    if (!seen.insert(event.id)) continue;
    if (event.type != kLineCrossing || event.reviewStatus != kConfirmed) continue;
    bool person = event.objectClass == kPerson;
    if (!person && event.objectClass != kVehicle) continue;
    bool inbound = event.direction == kInbound;
    if (!inbound && event.direction != kOutbound) continue;
    std::optional<Timestamp> at = parseRfc3339(event.occurredAt);
    if (!at) continue;
    auto site = siteRow.find(event.siteId);
    if (site == siteRow.end() || !cameras.valid(event)) continue;
    crossings.push_back({*at, site->second, person, inbound});
  }
  return crossings;
}

Traffic trafficFor(const State& state, std::string_view date) {
  Traffic report;
  report.date = std::string(date);
  // Counted in plain vectors, which a List would detach on every increment.
  std::vector<TrafficHour> hourly;
  hourly.reserve(kHoursPerDay);
  for (int h = 0; h < kHoursPerDay; ++h) hourly.push_back({hourLabel(h), 0, 0});
  // Two sites with one id both get a row; the later one takes the counts.
  std::vector<TrafficSite> bySite;
  bySite.reserve(state.sites.size());
  for (const Site& site : state.sites) bySite.push_back({site.id, 0, 0});

  // A date that is not a demo day still yields 24 zeroed hours and every site row.
  if (std::optional<DemoDay> day = demoDay(date)) {
    // The state's digest lists its counted crossings already; any other
    // state is read here.
    const EventDigest* digest = EventDigest::of(state);
    std::vector<CountedCrossing> read;
    if (digest == nullptr) read = countedCrossings(state);
    for (const CountedCrossing& crossing : digest != nullptr ? digest->crossings() : read) {
      if (!day->contains(crossing.at)) continue;
      TrafficHour& hour = hourly[static_cast<std::size_t>(day->hourOf(crossing.at))];
      // siteRow is a valid index into bySite because both follow state.sites.
      TrafficSite& site = bySite[crossing.siteRow];
      if (crossing.person) {
        ++report.totals.people;
        ++hour.people;
        ++site.people;
      } else {
        ++report.totals.vehicles;
        ++hour.vehicles;
        ++site.vehicles;
      }
      // Each crossing adds to exactly one direction, so people + vehicles stays equal to inbound +
      // outbound.
      ++(crossing.inbound ? report.totals.inbound : report.totals.outbound);
    }
  }
  report.hourly = List<TrafficHour>(std::move(hourly));
  report.bySite = List<TrafficSite>(std::move(bySite));
  return report;
}

}  // namespace lumakor
