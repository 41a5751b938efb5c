/*
 * Tests trafficFor, which builds one day's report of confirmed line crossings: 24 hourly rows, one
 * row per site in site order, and totals split by class and direction. Each case starts from
 * twoSites and crossing and changes one field, showing which events count and in which local hour.
 * Further cases cover duplicate event ids, sites that share an id, and the camera check that
 * validEventCamera and the EventCameras index both make.
 */
#include "domain/traffic.h"

#include <gtest/gtest.h>

#include "json/writer.h"

namespace lumakor {
namespace {

// Two sites with one camera each; crossings default to a confirmed person
// walking in at site-a at 10:15 local time on 2026-10-24.
State twoSites() {
  State state;
  state.sites = {{"site-a", "A", "", 1}, {"site-b", "B", "", 1}};
  state.cameras = {{"cam-a", "site-a"}, {"cam-b", "site-b"}};
  state.events = List<Event>::emptyList();
  return state;
}

Event crossing(std::string id) {
  Event e;
  e.id = std::move(id);
  e.siteId = "site-a";
  e.cameraId = "cam-a";
  e.type = "line_crossing";
  e.occurredAt = "2026-10-24T10:15:00+10:00";
  e.reviewStatus = "confirmed";
  e.direction = "in";
  e.objectClass = "person";
  return e;
}

TEST(Traffic, WithoutEventsHasEveryHourAndSiteAtZero) {
  Traffic report = trafficFor(twoSites(), "2026-10-24");
  ASSERT_EQ(report.hourly.size(), 24u);
  EXPECT_EQ(report.hourly[0].hour, "00:00");
  EXPECT_EQ(report.hourly[9].hour, "09:00");
  EXPECT_EQ(report.hourly[23].hour, "23:00");
  ASSERT_EQ(report.bySite.size(), 2u);
  EXPECT_EQ(report.bySite[1], (TrafficSite{"site-b", 0, 0}));
  EXPECT_EQ(report.totals, TrafficTotals{});

  // A State with no sites still gives all 24 hours but an empty bySite array, and the JSON keeps
  // the order date, totals, hourly, bySite.
  std::string json = json::toJson(trafficFor(State{}, "2026-10-24"));
  EXPECT_TRUE(json.starts_with(
      R"({"date":"2026-10-24","totals":{"people":0,"vehicles":0,"inbound":0,"outbound":0},"hourly":[{"hour")"))
      << json;
  EXPECT_TRUE(json.ends_with(R"({"hour":"23:00","people":0,"vehicles":0}],"bySite":[]})")) << json;
}

TEST(Traffic, CountsOnlyQualifyingCrossingsOfTheLocalDay) {
  struct Case {
    const char* name;
    void (*change)(Event&);
    int hour;  // the hourly row it counts in, or -1 when it does not count
  };
  // Local time here is +10:00, so 20:30Z on the 23rd is 06:30 on the 24th and 13:59:59.999Z is
  // 23:59:59.999. 14:00Z is already the 25th, which makes the day a half-open range.
  const Case cases[] = {
      {"plain", [](Event&) {}, 10},
      {"20:30 UTC the day before", [](Event& e) { e.occurredAt = "2026-10-23T20:30:00Z"; }, 6},
      {"last instant of the day", [](Event& e) { e.occurredAt = "2026-10-24T13:59:59.999Z"; }, 23},
      {"local midnight after", [](Event& e) { e.occurredAt = "2026-10-24T14:00:00Z"; }, -1},
      {"fraction of a second", [](Event& e) { e.occurredAt = "2026-10-24T00:00:00.5+10:00"; }, 0},
      {"unparsable time", [](Event& e) { e.occurredAt = "2026-10-24 10:15:00"; }, -1},
      {"pending", [](Event& e) { e.reviewStatus = "pending"; }, -1},
      {"dismissed", [](Event& e) { e.reviewStatus = "dismissed"; }, -1},
      {"another object class", [](Event& e) { e.objectClass = "bicycle"; }, -1},
      {"class in capitals", [](Event& e) { e.objectClass = "Person"; }, -1},
      {"empty direction", [](Event& e) { e.direction = ""; }, -1},
      {"not a crossing", [](Event& e) { e.type = "entry"; }, -1},
      {"camera of another site", [](Event& e) { e.cameraId = "cam-b"; }, -1},
      {"unknown camera", [](Event& e) { e.cameraId = "cam-x"; }, -1},
      {"site without a row", [](Event& e) { e.siteId = "site-x"; }, -1},
  };
  for (const auto& c : cases) {
    State state = twoSites();
    Event e = crossing("c1");
    c.change(e);
    state.events.push_back(e);
    Traffic report = trafficFor(state, "2026-10-24");
    bool counted = c.hour >= 0;
    // The fields are people, vehicles, inbound, outbound, as the JSON order shows. A counted
    // person walking in adds one to people and to inbound only.
    EXPECT_EQ(report.totals, (TrafficTotals{counted, 0, counted, 0})) << c.name;
    if (counted) {
      EXPECT_EQ(report.hourly[static_cast<std::size_t>(c.hour)].people, 1) << c.name;
    }
  }
}

TEST(Traffic, SplitsByClassSiteAndDirection) {
  State state = twoSites();
  Event vehicleOut = crossing("c1");
  vehicleOut.objectClass = "vehicle";
  vehicleOut.direction = "out";
  Event personAtB = crossing("c2");
  personAtB.siteId = "site-b";
  personAtB.cameraId = "cam-b";
  // A vehicle leaving site-a, a person entering site-b and a person entering site-a give 2 people,
  // 1 vehicle, 2 in and 1 out, all at 10:00.
  state.events = {vehicleOut, personAtB, crossing("c3")};

  Traffic report = trafficFor(state, "2026-10-24");
  EXPECT_EQ(report.totals, (TrafficTotals{2, 1, 2, 1}));
  EXPECT_EQ(report.hourly[10], (TrafficHour{"10:00", 2, 1}));
  EXPECT_EQ(report.bySite[0], (TrafficSite{"site-a", 1, 1}));
  EXPECT_EQ(report.bySite[1], (TrafficSite{"site-b", 1, 0}));
  EXPECT_EQ(trafficFor(state, "2026-10-25").totals, TrafficTotals{});
  // A date with a time part matches no day, so the result is an empty report rather than an error.
  EXPECT_EQ(trafficFor(state, "2026-10-24T00:00:00").totals, TrafficTotals{});
}

TEST(Traffic, OnlyTheFirstEventOfAnIdIsConsidered) {
  Event pending = crossing("dup");
  pending.reviewStatus = "pending";
  struct Case {
    const char* name;
    List<Event> events;
    std::int64_t people;
  };
  // Duplicates are dropped before any filtering, so a later copy never stands in for a first event
  // that failed to qualify.
  const Case cases[] = {
      {"two counting events", {crossing("dup"), crossing("dup")}, 1},
      {"first does not count", {pending, crossing("dup")}, 0},
      {"first counts", {crossing("dup"), pending}, 1},
  };
  for (const auto& c : cases) {
    State state = twoSites();
    state.events = c.events;
    EXPECT_EQ(trafficFor(state, "2026-10-24").totals.people, c.people) << c.name;
  }
}

TEST(Traffic, SitesSharingAnIdCountInTheLaterRow) {
  State state = twoSites();
  // Both site-a rows stay in the report, and the crossing counts only in the later one, at index
  // 2.
  state.sites.push_back({"site-a", "A again", "", 0});
  state.events = {crossing("c1")};
  Traffic report = trafficFor(state, "2026-10-24");
  ASSERT_EQ(report.bySite.size(), 3u);
  EXPECT_EQ(report.bySite[0].people, 0);
  EXPECT_EQ(report.bySite[2].people, 1);
}

TEST(ValidEventCamera, NeedsTheCameraAtTheEventsSite) {
  State state = twoSites();
  // With cam-a at both sites, an event is valid when any camera of that id belongs to its site.
  state.cameras.push_back({"cam-a", "site-b"});  // a second camera with the same id
  struct Case {
    const char* site;
    const char* camera;
    bool valid;
  };
  const Case cases[] = {
      {"site-a", "cam-a", true},  {"site-b", "cam-a", true},  {"site-a", "cam-b", false},
      {"site-a", "cam-x", false}, {"site-x", "cam-a", false}, {"", "", false},
  };
  // The index is built once from the state and must agree with validEventCamera in every case.
  EventCameras index(state);
  for (const auto& c : cases) {
    Event e;
    e.siteId = c.site;
    e.cameraId = c.camera;
    EXPECT_EQ(validEventCamera(state, e), c.valid) << c.site << " " << c.camera;
    EXPECT_EQ(index.valid(e), c.valid) << c.site << " " << c.camera;
  }
}

}  // namespace
}  // namespace lumakor
