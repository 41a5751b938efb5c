/*
 * EventDigest works out, once per state, each event's camera validity, parsed time, per-person
 * timeline, counted crossings and feed. It keeps the state's event, camera and site lists, and
 * describes compares them with a state's. of and forState hand the digest out only while it
 * describes the state, so its pointers and positions refer to that state's events.
 */
#include "domain/event_digest.h"

#include <algorithm>
#include <utility>

namespace lumakor {

PersonTimelines::PersonTimelines(std::vector<TimedEvent> events) {
  // A stable sort of all events, split by person afterwards, gives each
  // person's events in the order that sorting only theirs would.
  std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
    // Events whose time does not parse sort before all others, and two of them compare equal, so
    // they keep their stored order.
    if (!a.at || !b.at) return !a.at && b.at;
    return compareInstants(*a.at, *b.at) < 0;
  });
  // The map's keys view the personId of the events the TimedEvents point to, so those events must
  // outlive the timelines.
  for (const TimedEvent& t : events) byPerson_[t.event->personId].push_back(t);
}

std::span<const TimedEvent> PersonTimelines::eventsOf(std::string_view personId) const {
  auto found = byPerson_.find(personId);
  if (found == byPerson_.end()) return {};
  return found->second;
}

List<Event> withoutLineCrossings(const List<Event>& events) {
  List<Event> feed = List<Event>::emptyList();
  for (const Event& event : events) {
    if (event.type != "line_crossing") feed.push_back(event);
  }
  return feed;
}

EventDigest::EventDigest(const State& state)
    : events_(state.events),
      cameras_(state.cameras),
      sites_(state.sites),
      crossings_(countedCrossings(state)),
      feed_(withoutLineCrossings(state.events)) {
  // validCameras_ is filled in the order of events_, so validCamera(i) answers for position i of
  // the state's event list only while describes holds.
  EventCameras cameras(state);
  std::vector<TimedEvent> timed;
  timed.reserve(events_.size());
  validCameras_.reserve(events_.size());
  // Through the const list the stored pointers address events_'s own elements.
  for (const Event& event : std::as_const(events_)) {
    bool valid = cameras.valid(event);
    validCameras_.push_back(valid);
    timed.push_back({&event, parseRfc3339(event.occurredAt), valid});
  }
  timelines_ = PersonTimelines(std::move(timed));
}

const EventDigest* EventDigest::of(const State& state) {
  const EventDigest* digest = state.eventDigest.value.get();
  return digest != nullptr && digest->describes(state) ? digest : nullptr;
}

std::shared_ptr<const EventDigest> EventDigest::forState(const State& state,
                                                         std::shared_ptr<const EventDigest> previous) {
  // A digest that still describes the state is reused instead of being rebuilt.
  if (previous && previous->describes(state)) return previous;
  return std::make_shared<const EventDigest>(state);
}

bool EventDigest::describes(const State& state) const {
  return state.events.sharesElementsWith(events_) && state.cameras.sharesElementsWith(cameras_) &&
         state.sites.sharesElementsWith(sites_);
}

}  // namespace lumakor
