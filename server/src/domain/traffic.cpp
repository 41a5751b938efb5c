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

CrossingClass classifyCrossing(const Event& event) {
  CrossingClass crossing;
  if (event.type != kLineCrossing || event.reviewStatus != kConfirmed) return crossing;
  crossing.person = event.objectClass == kPerson;
  if (!crossing.person && event.objectClass != kVehicle) return crossing;
  crossing.inbound = event.direction == kInbound;
  if (!crossing.inbound && event.direction != kOutbound) return crossing;
  crossing.counted = true;
  return crossing;
}

SiteRows::SiteRows(const List<Site>& sites) {
  std::size_t row = 0;
  // A later site with the same id takes the row over.
  for (const Site& site : sites) rowBySite_[site.id] = row++;
}

std::optional<std::size_t> SiteRows::find(std::string_view siteId) const {
  auto found = rowBySite_.find(siteId);
  if (found == rowBySite_.end()) return std::nullopt;
  return found->second;
}

namespace {

// LiveFacts works out what counting needs to know of each event on the spot,
// for a state without a digest that describes it.
class LiveFacts {
 public:
  explicit LiveFacts(const State& state) : cameras_(state), sites_(state.sites), seen_(state.events.size()) {}

  // firstOfId must be asked of every event, in stored order.
  bool firstOfId(std::size_t, const Event& event) { return seen_.insert(event.id); }
  [[nodiscard]] CrossingClass crossing(std::size_t, const Event& event) const { return classifyCrossing(event); }
  [[nodiscard]] std::optional<Timestamp> instant(std::size_t, const Event& event) const {
    return parseRfc3339(event.occurredAt);
  }
  [[nodiscard]] std::optional<std::size_t> siteRow(std::size_t, const Event& event) const {
    return sites_.find(event.siteId);
  }
  [[nodiscard]] bool validCamera(std::size_t, const Event& event) const { return cameras_.valid(event); }

 private:
  EventCameras cameras_;
  SiteRows sites_;
  IdSet seen_;
};

// DigestFacts reads the same facts from the state's digest.
class DigestFacts {
 public:
  explicit DigestFacts(const EventDigest& digest) : digest_(digest) {}

  [[nodiscard]] bool firstOfId(std::size_t i, const Event&) const { return digest_.firstOfId(i); }
  [[nodiscard]] CrossingClass crossing(std::size_t i, const Event&) const { return digest_.crossing(i); }
  [[nodiscard]] const std::optional<Timestamp>& instant(std::size_t i, const Event&) const {
    return digest_.instant(i);
  }
  [[nodiscard]] std::optional<std::size_t> siteRow(std::size_t i, const Event&) const { return digest_.siteRow(i); }
  [[nodiscard]] bool validCamera(std::size_t i, const Event&) const { return digest_.validCamera(i); }

 private:
  const EventDigest& digest_;
};

// countCrossings adds the day's qualifying crossings to the rows, which
// counting fills as plain vectors.
template <class Facts>
void countCrossings(const List<Event>& events, const DemoDay& day, Facts& facts, TrafficTotals& totals,
                    std::vector<TrafficHour>& hourly, std::vector<TrafficSite>& bySite) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& event = events[i];
    // The first event of an id decides for all that share it, counted or not.
    if (!facts.firstOfId(i, event)) continue;
    CrossingClass crossing = facts.crossing(i, event);
    if (!crossing.counted) continue;
    const std::optional<Timestamp>& at = facts.instant(i, event);
    if (!at || !day.contains(*at)) continue;
    std::optional<std::size_t> row = facts.siteRow(i, event);
    if (!row || !facts.validCamera(i, event)) continue;

    TrafficHour& hour = hourly[static_cast<std::size_t>(day.hourOf(*at))];
    TrafficSite& site = bySite[*row];
    if (crossing.person) {
      ++totals.people;
      ++hour.people;
      ++site.people;
    } else {
      ++totals.vehicles;
      ++hour.vehicles;
      ++site.vehicles;
    }
    ++(crossing.inbound ? totals.inbound : totals.outbound);
  }
}

}  // namespace

Traffic trafficFor(const State& state, std::string_view date) {
  Traffic report;
  report.date = std::string(date);
  std::vector<TrafficHour> hourly;
  hourly.reserve(kHoursPerDay);
  for (int h = 0; h < kHoursPerDay; ++h) hourly.push_back({hourLabel(h), 0, 0});
  // Two sites with one id both get a row; the later one takes the counts.
  std::vector<TrafficSite> bySite;
  bySite.reserve(state.sites.size());
  for (const Site& site : state.sites) bySite.push_back({site.id, 0, 0});

  if (std::optional<DemoDay> day = demoDay(date)) {
    if (const EventDigest* digest = EventDigest::of(state)) {
      DigestFacts facts(*digest);
      countCrossings(state.events, *day, facts, report.totals, hourly, bySite);
    } else {
      LiveFacts facts(state);
      countCrossings(state.events, *day, facts, report.totals, hourly, bySite);
    }
  }
  report.hourly = List<TrafficHour>(std::move(hourly));
  report.bySite = List<TrafficSite>(std::move(bySite));
  return report;
}

}  // namespace lumakor
