#pragma once

// The traffic report: line crossings of one local day counted by hour, by
// site and by direction, and the camera rule that every site report applies
// to events.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "json/fields.h"
#include "model/state.h"
#include "support/list.h"
#include "time/rfc3339.h"

namespace lumakor {

// TrafficTotals counts the crossings of the whole day; people + vehicles
// always equals inbound + outbound.
struct TrafficTotals {
  std::int64_t people = 0;
  std::int64_t vehicles = 0;
  std::int64_t inbound = 0;
  std::int64_t outbound = 0;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("people", &TrafficTotals::people), json::field("vehicles", &TrafficTotals::vehicles),
                      json::field("inbound", &TrafficTotals::inbound),
                      json::field("outbound", &TrafficTotals::outbound)};
  }
  bool operator==(const TrafficTotals&) const = default;
};

// TrafficHour counts the crossings of one local hour, labelled "06:00".
struct TrafficHour {
  std::string hour;
  std::int64_t people = 0;
  std::int64_t vehicles = 0;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("hour", &TrafficHour::hour), json::field("people", &TrafficHour::people),
                      json::field("vehicles", &TrafficHour::vehicles)};
  }
  bool operator==(const TrafficHour&) const = default;
};

// TrafficSite counts the crossings of one site.
struct TrafficSite {
  std::string siteId;
  std::int64_t people = 0;
  std::int64_t vehicles = 0;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("siteId", &TrafficSite::siteId), json::field("people", &TrafficSite::people),
                      json::field("vehicles", &TrafficSite::vehicles)};
  }
  bool operator==(const TrafficSite&) const = default;
};

// Traffic is the report of one day: always 24 hourly rows and one row per
// site of the state, in the state's order.
struct Traffic {
  std::string date;
  TrafficTotals totals;
  List<TrafficHour> hourly = List<TrafficHour>::emptyList();
  List<TrafficSite> bySite = List<TrafficSite>::emptyList();

  static constexpr auto jsonFields() {
    return std::tuple{json::field("date", &Traffic::date), json::field("totals", &Traffic::totals),
                      json::field("hourly", &Traffic::hourly), json::field("bySite", &Traffic::bySite)};
  }
  bool operator==(const Traffic&) const = default;
};

// trafficFor counts the confirmed line crossings whose local date in the demo
// zone is `date` (YYYY-MM-DD; any other text matches no event). Of events
// sharing an id only the first in stored order is considered.
Traffic trafficFor(const State& state, std::string_view date);

// validEventCamera is true when the state holds a camera with the event's
// camera id that belongs to the event's site. Reports ignore events that
// fail it.
bool validEventCamera(const State& state, const Event& event);

// CountedCrossing is a line crossing that the traffic report counts on the
// local day it happened: the first event of its id, a confirmed crossing of
// a person or a vehicle in a known direction, whose time parses, whose site
// has a row in bySite and whose camera is valid.
struct CountedCrossing {
  Timestamp at;
  std::size_t siteRow = 0;  // in bySite, the later one of sites sharing an id
  bool person = false;      // a vehicle otherwise
  bool inbound = false;     // outbound otherwise
};

// countedCrossings lists the crossings of `state` that count on their day,
// in stored order.
std::vector<CountedCrossing> countedCrossings(const State& state);

// EventCameras answers validEventCamera for many events of one state without
// scanning the cameras each time. It refers to the state's strings, so the
// state must outlive it.
class EventCameras {
 public:
  explicit EventCameras(const State& state);

  // valid is validEventCamera(state, event).
  [[nodiscard]] bool valid(const Event& event) const;

 private:
  std::unordered_multimap<std::string_view, std::string_view> siteByCamera_;
};

}  // namespace lumakor
