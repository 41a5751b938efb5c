/*
 * Pins down the content of seedState: record counts, a few chosen records, people, and the
 * line-crossing series, counted by site, class, direction and local hour. The figures here are the
 * inputs that seed_reports_test turns into traffic and attendance reports. The last test requires
 * the seed to be deterministic.
 */
#include "seed/seed.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "time/demo_time.h"
#include "time/rfc3339.h"

namespace lumakor {
namespace {

TEST(Seed, HoldsTheDemoRecordsAndNoScenarioData) {
  const State state = seedState();
  EXPECT_EQ(state.version, 1);
  EXPECT_EQ(state.mode, "demo");
  EXPECT_EQ(state.sites.size(), 3u);
  EXPECT_EQ(state.cameras.size(), 12u);
  EXPECT_EQ(state.people.size(), 8u);
  EXPECT_EQ(state.events.size(), 860u);
  EXPECT_EQ(state.audit.size(), 1u);
  // Scenario collections are null rather than empty, which isNull distinguishes from an empty
  // list.
  EXPECT_TRUE(state.scenarios.isNull());
  EXPECT_TRUE(state.archivedScenarios.isNull());
  EXPECT_TRUE(state.scenarioRuns.isNull());
  EXPECT_TRUE(state.scenarioCursors.isNull());

  EXPECT_EQ(state.cameras[0].id, "site-north-camera-1");
  EXPECT_EQ(state.cameras[11].id, "site-office-camera-4");
  EXPECT_EQ(state.cameras[5].name, "Парковка A");
  EXPECT_EQ(state.cameras[5].resolution, "2560 × 1440");
  for (const Camera& camera : state.cameras) EXPECT_FALSE(camera.recordingSettings.has_value()) << camera.id;

  EXPECT_EQ(state.events[0].occurredAt, "2026-10-24T07:58:00+10:00");
  EXPECT_EQ(state.events[13].id, "event-face-1");
  // Exact double comparison; 0.82 is expected to come back as the very same literal value.
  EXPECT_EQ(state.events[13].confidence, 0.82);
}

TEST(Seed, PeopleHaveDifferentNames) {
  const State state = seedState();
  std::set<std::string> names;
  for (std::size_t i = 0; i < state.people.size(); ++i) {
    const Person& person = state.people[i];
    EXPECT_EQ(person.id, "person-" + std::to_string(i + 1));
    EXPECT_EQ(person.consentStatus, "not_collected");
    EXPECT_FALSE(person.biometricsEnrolled);
    names.insert(person.name);
  }
  EXPECT_EQ(names.size(), 8u);
}

TEST(Seed, CrossingSeriesFigures) {
  const State state = seedState();
  std::map<std::string, int> perSite, vehiclesPerSite, perDirection;
  std::map<int, int> perHour;
  int people = 0, outsideNorth = 0, count = 0;
  for (const Event& event : state.events) {
    if (event.type != "line_crossing") continue;
    ++count;
    ++perSite[event.siteId];
    if (event.objectClass == "vehicle") ++vehiclesPerSite[event.siteId];
    if (event.objectClass == "person") ++people;
    ++perDirection[event.direction];
    // Counts outbound crossings away from site-north. Zero here, together with 282 outbound in
    // total and 282 crossings at site-north, means every north crossing is outbound and every
    // crossing at the other two sites is inbound.
    if (event.direction == "out" && event.siteId != "site-north") ++outsideNorth;
    EXPECT_EQ(event.cameraId, event.siteId + "-camera-2");
    EXPECT_TRUE(event.personId.empty());
    EXPECT_FALSE(event.confidence.has_value());
    auto at = parseRfc3339(event.occurredAt);
    ASSERT_TRUE(at.has_value()) << event.occurredAt;
    // Every stamp carries the demo offset, so civilTime gives local hours without any conversion.
    EXPECT_EQ(at->offsetSeconds, kDemoOffsetSeconds);
    ++perHour[civilTime(*at).hour];
  }
  // 846 crossings plus the 14 records before them (indices 0–13) make the 860 events. The
  // crossings start at index 14 with zero-padded ids running from 0000 to 0845.
  EXPECT_EQ(count, 846);
  EXPECT_EQ(perSite, (std::map<std::string, int>{{"site-north", 282}, {"site-logistics", 282}, {"site-office", 282}}));
  EXPECT_EQ(vehiclesPerSite,
            (std::map<std::string, int>{{"site-north", 71}, {"site-logistics", 71}, {"site-office", 70}}));
  EXPECT_EQ(people, 634);
  EXPECT_EQ(perDirection, (std::map<std::string, int>{{"out", 282}, {"in", 564}}));
  EXPECT_EQ(outsideNorth, 0);
  EXPECT_EQ(perHour,
            (std::map<int, int>{
                {6, 103}, {7, 103}, {8, 103}, {9, 103}, {10, 103}, {11, 103}, {12, 102}, {13, 103}, {14, 23}}));

  EXPECT_EQ(state.events[14].id, "crossing-0000");
  EXPECT_EQ(state.events[14].occurredAt, "2026-10-24T06:00:00+10:00");
  EXPECT_EQ(state.events.back().id, "crossing-0845");
  EXPECT_EQ(state.events.back().occurredAt, "2026-10-24T14:12:55+10:00");
}

// Two separate calls must produce equal states, so the seed must not depend on the clock or on
// randomness.
TEST(Seed, EverySeedIsTheSame) { EXPECT_EQ(seedState(), seedState()); }

}  // namespace
}  // namespace lumakor
