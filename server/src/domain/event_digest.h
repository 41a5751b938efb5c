#pragma once

// What the reports derive from a state's events, worked out once for a state
// that many requests read rather than again by every report.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "domain/traffic.h"
#include "model/state.h"
#include "support/list.h"
#include "time/rfc3339.h"

namespace lumakor {

// TimedEvent is an event with its time parsed (nullopt when occurredAt does
// not parse) and whether its camera is valid (validEventCamera).
struct TimedEvent {
  const Event* event = nullptr;
  std::optional<Timestamp> at;
  bool validCamera = false;
};

// PersonTimelines holds events by their personId, each person's events in
// time order: by instant, in stored order among equal instants, those whose
// time does not parse first.
class PersonTimelines {
 public:
  PersonTimelines() = default;
  // PersonTimelines sorts `events`, given in stored order, and splits them by person.
  explicit PersonTimelines(std::vector<TimedEvent> events);

  // eventsOf returns the events whose personId is `personId`.
  [[nodiscard]] std::span<const TimedEvent> eventsOf(std::string_view personId) const;

 private:
  // Keys are views of the events' personId.
  std::unordered_map<std::string_view, std::vector<TimedEvent>> byPerson_;
};

// withoutLineCrossings returns, as a set list, the events whose type is not
// "line_crossing", in stored order: the dashboard's event feed, which leaves
// the crossings to the traffic report.
List<Event> withoutLineCrossings(const List<Event>& events);

// EventDigest is what the traffic and attendance reports and the dashboard
// derive from a state's events, cameras and sites: whether each event's
// camera is valid, the line crossings that the traffic report counts, each
// person's events in time order, and the event feed. The repository builds it when it installs a state and
// keeps it in the state, so that the reports of every request read it
// instead of working it out again.
//
// It holds the three lists it was built from, which keeps their elements as
// they are (changing them detaches a list into new storage first). It
// describes a state exactly while the state shows those same lists; the
// reports work everything out themselves for any other state.
class EventDigest {
 public:
  explicit EventDigest(const State& state);

  // of returns the digest that `state` carries when it describes the state,
  // or nullptr.
  static const EventDigest* of(const State& state);

  // forState returns the digest to keep in `state`: `previous` when it still
  // describes the state, a new one otherwise.
  static std::shared_ptr<const EventDigest> forState(const State& state, std::shared_ptr<const EventDigest> previous);

  // describes is true when the state shows the lists the digest was built from.
  [[nodiscard]] bool describes(const State& state) const;

  // validCamera is validEventCamera of the event at position `i` of the list.
  [[nodiscard]] bool validCamera(std::size_t i) const { return validCameras_[i]; }
  // crossings is countedCrossings of the state.
  [[nodiscard]] const std::vector<CountedCrossing>& crossings() const { return crossings_; }
  // timelines gives every person's events in time order.
  [[nodiscard]] const PersonTimelines& timelines() const { return timelines_; }
  // feed is withoutLineCrossings of the state's events.
  [[nodiscard]] const List<Event>& feed() const { return feed_; }

 private:
  List<Event> events_;
  List<Camera> cameras_;
  List<Site> sites_;
  std::vector<bool> validCameras_;
  std::vector<CountedCrossing> crossings_;
  PersonTimelines timelines_;
  List<Event> feed_;
};

}  // namespace lumakor
