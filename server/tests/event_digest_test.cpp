/*
 * Checks that reports read from an EventDigest match the same reports computed by scanning a
 * State's events directly. The helpers build events and two-site states with awkward data:
 * repeated ids, cameras at the wrong site, pending reviews, unparsable times and times near
 * midnight. Each state is compared with a copy carrying a digest. Further tests show that
 * `EventDigest::of` returns null once the events, cameras or sites differ from those the digest
 * was built from, and that the Repository attaches a digest to each snapshot and reuses it while
 * the events stay unchanged.
 */
#include "domain/event_digest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "domain/attendance.h"
#include "domain/traffic.h"
#include "json/writer.h"
#include "repository/repository.h"
#include "seed/seed.h"
#include "temp_dir.h"

namespace lumakor {
namespace {

// withDigest returns `state` carrying a digest built from it.
State withDigest(State state) {
  // The digest is built from the state as passed in, then stored in it, so the returned copy's
  // digest describes exactly the lists it holds.
  state.eventDigest.value = std::make_shared<const EventDigest>(state);
  return state;
}

// expectSameReports compares every report of `state` computed from its
// events with the same report read from a digest of it: each day around the
// demo day and an invalid date, for all sites, each site and an unknown one.
void expectSameReports(const State& state, const std::string& name) {
  // Comparing a digested copy with the plain state only proves something if the plain one really
  // has no digest, so both are asserted before any report is read.
  State digested = withDigest(state);
  ASSERT_EQ(EventDigest::of(state), nullptr) << name;
  ASSERT_NE(EventDigest::of(digested), nullptr) << name;
  std::vector<std::string> sites = {"", "site-x"};
  for (const Site& site : state.sites) sites.push_back(site.id);
  for (const char* date : {"2026-10-23", "2026-10-24", "2026-10-25", "24.10.2026"}) {
    // Reports are compared as JSON text, so any difference in a field, its value or its order
    // fails the check.
    EXPECT_EQ(json::toJson(trafficFor(digested, date)), json::toJson(trafficFor(state, date))) << name << " " << date;
    for (const std::string& site : sites) {
      EXPECT_EQ(json::toJson(attendanceForSite(digested, date, site)),
                json::toJson(attendanceForSite(state, date, site)))
          << name << " " << date << " " << site;
    }
  }
}

// Builds a confirmed event at site-a and cam-a. A line_crossing drops its person and gets
// direction "in" and object class "person", so crossings take the shape the traffic report reads.
Event event(std::string id, std::string type, std::string occurredAt, std::string personId = "p1") {
  Event e;
  e.id = std::move(id);
  e.siteId = "site-a";
  e.cameraId = "cam-a";
  e.personId = std::move(personId);
  e.type = std::move(type);
  e.occurredAt = std::move(occurredAt);
  e.reviewStatus = "confirmed";
  if (e.type == "line_crossing") {
    e.personId.clear();
    e.direction = "in";
    e.objectClass = "person";
  }
  return e;
}

// Returns a changed copy, so it can wrap `event` or `reviewed` in a single expression.
Event at(Event e, std::string site, std::string camera) {
  e.siteId = std::move(site);
  e.cameraId = std::move(camera);
  return e;
}

// Returns a changed copy, so it can be nested with `at` and `event`.
Event reviewed(Event e, std::string status) {
  e.reviewStatus = std::move(status);
  return e;
}

// Two sites, a camera at each, a camera id used at both, and two people.
State twoSites(std::vector<Event> events) {
  State state;
  state.sites = {{"site-a", "A"}, {"site-b", "B"}};
  // cam-both is listed under both sites, so a camera id alone does not settle which site it
  // belongs to.
  state.cameras = {{"cam-a", "site-a"}, {"cam-b", "site-b"}, {"cam-both", "site-a"}, {"cam-both", "site-b"}};
  state.people = {{"p1", "Иван Петров"}, {"p2", "Анна Смирнова"}};
  state.events = List<Event>(std::move(events));
  return state;
}

TEST(EventDigest, GivesTheSameReportsAsTheEventsThemselves) {
  expectSameReports(seedState(), "seed");

  const std::string day = "2026-10-24T";
  // Ids c1, c2, a1 and a2 each appear twice, one c1 copy is pending, and a1's exit is listed
  // before its earlier entry, so list order differs from time order.
  State duplicateIds = twoSites(
      {reviewed(event("c1", "line_crossing", day + "09:00:00+10:00"), "pending"),
       event("c1", "line_crossing", day + "09:10:00+10:00"), event("c2", "line_crossing", day + "09:20:00+10:00"),
       event("c2", "line_crossing", day + "09:30:00+10:00"), event("a1", "exit", day + "12:00:00+10:00"),
       event("a1", "entry", day + "08:00:00+10:00"), event("a2", "entry", day + "13:00:00+10:00", "p2"),
       event("a2", "exit", day + "14:00:00+10:00", "p2")});
  // The site and person lists also get repeated ids after twoSites has built them.
  duplicateIds.sites.push_back({"site-a", "A again"});
  duplicateIds.people.push_back({"p1", "Иван Петров (2)"});

  // Events whose camera belongs to the other site, an unknown camera, an unknown site, the shared
  // camera at each site, and a face_match on another day.
  State invalidCameras =
      twoSites({at(event("c1", "line_crossing", day + "09:00:00+10:00"), "site-a", "cam-b"),
                at(event("c2", "line_crossing", day + "09:00:00+10:00"), "site-b", "cam-x"),
                at(event("c3", "line_crossing", day + "09:00:00+10:00"), "site-b", "cam-both"),
                at(event("c4", "line_crossing", day + "09:00:00+10:00"), "site-x", "cam-a"),
                at(event("a1", "entry", day + "08:00:00+10:00"), "site-a", "cam-b"),
                at(event("a2", "entry", day + "08:30:00+10:00"), "site-b", "cam-both"),
                at(event("a3", "exit", day + "10:00:00+10:00"), "site-a", "cam-both"),
                at(event("a4", "face_match", "2026-10-20T08:00:00+10:00", "p2"), "site-b", "cam-b")});

  // Mixes pending, dismissed and confirmed statuses; a5 is pending at site-b with an unknown
  // camera.
  State pending = twoSites(
      {reviewed(event("a1", "entry", day + "08:00:00+10:00"), "pending"), event("a2", "entry", day + "08:05:00+10:00"),
       reviewed(event("a3", "exit", day + "09:00:00+10:00"), "pending"),
       reviewed(event("a4", "exit", day + "10:00:00+10:00"), "dismissed"),
       reviewed(at(event("a5", "entry", day + "11:00:00+10:00", "p2"), "site-b", "cam-x"), "pending"),
       reviewed(event("c1", "line_crossing", day + "09:00:00+10:00"), "pending")});

  // Times with no offset, a word, hour 25, fractional seconds and a Z offset sit beside
  // well-formed ones, sometimes under the same id.
  State unparsableTimes =
      twoSites({event("a1", "entry", "2026-10-24 08:00:00"), event("a1", "entry", day + "09:00:00+10:00"),
                event("a2", "exit", day + "10:00:00+10:00"), event("a3", "entry", "yesterday", "p2"),
                event("a4", "exit", day + "11:00:00Z", "p2"), event("c1", "line_crossing", day + "25:00:00+10:00"),
                event("c2", "line_crossing", day + "10:00:00.5+10:00")});

  // Times near midnight and in UTC. For example, 22:00Z is 08:00 of the next day at +10:00, so
  // each report must pick the same day for every event.
  State otherDays = twoSites(
      {event("a1", "entry", "2026-10-23T23:00:00+10:00"), event("a2", "exit", day + "01:30:00+10:00"),
       event("a3", "entry", day + "23:00:00+10:00"),
       at(event("a4", "exit", "2026-10-25T00:30:00+10:00"), "site-b", "cam-b"),
       event("a5", "entry", "2026-10-23T22:00:00Z", "p2"), event("a6", "exit", "2026-10-23T22:00:00Z", "p2"),
       event("a7", "entry", "2026-10-24T08:00:00+10:00", "p2"), event("c1", "line_crossing", "2026-10-23T20:30:00Z"),
       event("c2", "line_crossing", "2026-10-24T14:00:00Z"),
       event("c3", "line_crossing", "2026-10-25T09:00:00+10:00")});

  expectSameReports(duplicateIds, "duplicate ids");
  expectSameReports(invalidCameras, "invalid cameras");
  expectSameReports(pending, "pending events");
  expectSameReports(unparsableTimes, "unparsable times");
  expectSameReports(otherDays, "other days");
}

// Each change to an event, camera or site must make `of` return null, and the reports then still
// match a plain copy of the changed state.
TEST(EventDigest, DescribesOnlyTheListsItWasBuiltFrom) {
  const State digested = withDigest(seedState());
  ASSERT_NE(EventDigest::of(digested), nullptr);

  struct Case {
    const char* name;
    void (*change)(State&);
  };
  const Case cases[] = {
      {"an event changed", [](State& s) { s.events[0].reviewStatus = "dismissed"; }},
      {"an event appended", [](State& s) { s.events.push_back(s.events[0]); }},
      {"an event removed", [](State& s) { s.events.erase(s.events.begin()); }},
      {"a camera moved", [](State& s) { s.cameras[0].siteId = "site-office"; }},
      {"a site renamed", [](State& s) { s.sites[0].id = "site-south"; }},
  };
  for (const auto& c : cases) {
    // Copying a State copies its digest along with its lists, so only the change itself can make
    // the digest stale.
    State changed = digested;
    c.change(changed);
    EXPECT_EQ(EventDigest::of(changed), nullptr) << c.name;
    State plain = changed;
    // With the digest cleared, reports come from the events alone and serve as the reference.
    plain.eventDigest = {};
    EXPECT_EQ(trafficFor(changed, "2026-10-24"), trafficFor(plain, "2026-10-24")) << c.name;
    EXPECT_EQ(attendanceFor(changed, "2026-10-24"), attendanceFor(plain, "2026-10-24")) << c.name;
  }
  // Changing what the digest does not read keeps it.
  State changed = digested;
  // A person's name is not among the lists the digest reads, so the digest stays valid.
  changed.people[0].name = "Пётр Иванов";
  EXPECT_NE(EventDigest::of(changed), nullptr);
}

// Opening a repository on a missing file still gives a first snapshot with a digest.
TEST(EventDigest, TheRepositoryBuildsOneForEverySnapshotAndKeepsItWhileTheEventsStay) {
  testing::TempDir dir;
  auto opened = Repository::open(dir.file("state.json"));
  ASSERT_TRUE(opened.ok());
  Repository& repo = *opened.value();
  std::shared_ptr<const State> first = repo.snapshot();
  ASSERT_NE(EventDigest::of(*first), nullptr);

  ASSERT_TRUE(repo.addPerson({"", "Олег Сидоров", "", "Склад"}).ok());
  std::shared_ptr<const State> second = repo.snapshot();
  // Adding a person leaves the events alone, so the new snapshot shares the very same digest
  // object.
  EXPECT_EQ(EventDigest::of(*second), EventDigest::of(*first));

  ASSERT_TRUE(repo.review("event-exit-3", "confirm").ok());
  std::shared_ptr<const State> third = repo.snapshot();
  ASSERT_NE(EventDigest::of(*third), nullptr);
  // A review changes an event, so the third snapshot needs a digest of its own, and it must agree
  // with a plain scan.
  EXPECT_NE(EventDigest::of(*third), EventDigest::of(*second));
  State plain = *third;
  plain.eventDigest = {};
  EXPECT_EQ(attendanceFor(*third, "2026-10-24"), attendanceFor(plain, "2026-10-24"));
}

}  // namespace
}  // namespace lumakor
