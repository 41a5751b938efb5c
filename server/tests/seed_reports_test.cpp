/*
 * Checks the traffic and attendance reports built from the seeded demo state against figures
 * worked out by hand, for the seeded day and for the following day. Traffic totals, per-site rows
 * and hourly rows follow from the line-crossing series that seed_test counts. Attendance rows are
 * compared one field at a time through expectRows, both for all people and filtered by site.
 */
#include <gtest/gtest.h>

#include <vector>

#include "domain/attendance.h"
#include "domain/traffic.h"
#include "seed/seed.h"

namespace lumakor {
namespace {

TEST(SeedReports, TrafficCountsEveryCrossingOfTheDemoDay) {
  Traffic report = trafficFor(seedState(), "2026-10-24");
  // These are the crossing counts from seed_test: 634 people, 212 vehicles (71+71+70), 564 inbound
  // and 282 outbound.
  EXPECT_EQ(report.totals, (TrafficTotals{634, 212, 564, 282}));
  ASSERT_EQ(report.bySite.size(), 3u);
  EXPECT_EQ(report.bySite[0], (TrafficSite{"site-north", 211, 71}));
  EXPECT_EQ(report.bySite[1], (TrafficSite{"site-logistics", 211, 71}));
  EXPECT_EQ(report.bySite[2], (TrafficSite{"site-office", 212, 70}));
  for (std::size_t h = 0; h < 24; ++h) {
    const TrafficHour& row = report.hourly[h];
    // Seven hours of 103, one hour of 102 and one hour of 23 make 846, the full crossing series.
    // Every other hour must be zero.
    std::int64_t expected = h >= 6 && h <= 13 ? (h == 12 ? 102 : 103) : h == 14 ? 23 : 0;
    EXPECT_EQ(row.people + row.vehicles, expected) << row.hour;
  }
  EXPECT_EQ(report.hourly[6], (TrafficHour{"06:00", 77, 26}));
  // A day with no events gives totals equal to a value-initialised TrafficTotals.
  EXPECT_EQ(trafficFor(seedState(), "2026-10-25").totals, TrafficTotals{});
}

const char* const kPending = "Неподтверждённый проход";
const char* const kOpen = "Интервал не закрыт; часы не начислены";

struct ExpectedRow {
  const char* personId;
  const char* status;
  const char* firstEntry;
  const char* lastExit;
  std::int64_t minutes;
  bool open;
  std::vector<std::string> issues;
};

// Row order is significant: the rows are compared by index, after the counts are checked so that
// indexing cannot overrun.
void expectRows(const Attendance& report, const std::vector<ExpectedRow>& rows) {
  ASSERT_EQ(report.rows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const AttendanceRow& got = report.rows[i];
    const ExpectedRow& want = rows[i];
    EXPECT_EQ(got.personId, want.personId);
    EXPECT_EQ(got.status, want.status) << want.personId;
    EXPECT_EQ(got.firstEntry, want.firstEntry) << want.personId;
    EXPECT_EQ(got.lastExit, want.lastExit) << want.personId;
    EXPECT_EQ(got.presenceMinutes, want.minutes) << want.personId;
    EXPECT_EQ(got.openInterval, want.open) << want.personId;
    EXPECT_EQ(got.issues, List<std::string>(want.issues)) << want.personId;
  }
}

TEST(SeedReports, AttendanceOfTheDemoDay) {
  // Durations match the stamps: 07:58–12:02 is 244 minutes, and it is still credited even though
  // the open-interval issue is raised. 08:12–13:48 is 336, 08:45–13:20 is 275 and 07:52–14:02 is
  // 370.
  const std::vector<ExpectedRow> north = {
      {"person-1", "present", "2026-10-24T07:58:00+10:00", "2026-10-24T12:02:00+10:00", 244, true, {kOpen}},
      {"person-2", "completed", "2026-10-24T08:12:00+10:00", "2026-10-24T13:48:00+10:00", 336, false, {}},
      {"person-3", "present", "2026-10-24T08:03:00+10:00", "", 0, true, {kPending, kOpen}},
      {"person-4", "completed", "2026-10-24T08:45:00+10:00", "2026-10-24T13:20:00+10:00", 275, false, {}},
      {"person-5", "needs_review", "", "", 0, false, {kPending}},
      {"person-6", "needs_review", "", "", 0, false, {"Выход без входа"}},
      {"person-7", "completed", "2026-10-24T07:52:00+10:00", "2026-10-24T14:02:00+10:00", 370, false, {}},
  };
  const ExpectedRow absent8{"person-8", "absent", "", "", 0, false, {}};
  State seed = seedState();

  Attendance all = attendanceFor(seed, "2026-10-24");
  std::vector<ExpectedRow> everyone = north;
  everyone.push_back(absent8);
  expectRows(all, everyone);
  // 1225 is 244+336+275+370. The same summary comes back for site-north alone, without the absent
  // person-8, so none of the four figures counts absent rows.
  EXPECT_EQ(all.summary, (AttendanceSummary{2, 3, 4, 1225}));

  Attendance atNorth = attendanceForSite(seed, "2026-10-24", "site-north");
  expectRows(atNorth, north);
  EXPECT_EQ(atNorth.summary, (AttendanceSummary{2, 3, 4, 1225}));
  expectRows(attendanceForSite(seed, "2026-10-24", "site-office"), {absent8});
  // A site with no assigned people gives no rows at all, not absent rows.
  expectRows(attendanceForSite(seed, "2026-10-24", "site-logistics"), {});
}

TEST(SeedReports, AttendanceOfTheNextDayIsAbsentThroughout) {
  Attendance report = attendanceFor(seedState(), "2026-10-25");
  ASSERT_EQ(report.rows.size(), 8u);
  for (const AttendanceRow& row : report.rows) {
    EXPECT_EQ(row.status, "absent") << row.personId;
    EXPECT_TRUE(row.issues.empty()) << row.personId;
  }
  // With no events everyone is absent, raises no issues, and the summary is all zeros.
  EXPECT_EQ(report.summary, AttendanceSummary{});
}

}  // namespace
}  // namespace lumakor
