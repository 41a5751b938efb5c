/*
 * Tests the attendance report for one day. Each person gets a row with first entry, last exit,
 * confirmed presence minutes, status, an open flag and issue texts, and a summary is built over
 * the rows. The helpers build one person, p1, at two sites with one camera each, and passes
 * written as a local clock time of 2026-10-24 at +10:00. A table of cases checks how p1's passes
 * are scanned, and further tests cover the per-site report, the summary and invalid dates.
 */
#include "domain/attendance.h"

#include <gtest/gtest.h>

#include <vector>

#include "json/writer.h"

namespace lumakor {
namespace {

constexpr const char* kPending = "Неподтверждённый проход";
constexpr const char* kRepeated = "Повторный вход без выхода";
constexpr const char* kNoEntry = "Выход без входа";
constexpr const char* kOtherSite = "Вход и выход на разных объектах";
constexpr const char* kAmbiguous = "Неоднозначный интервал исключён из расчёта";
constexpr const char* kOpen = "Интервал не закрыт; часы не начислены";

// An access event of person p1 at site-a through its camera, confirmed, at
// a local time of 2026-10-24 unless `at` holds a whole timestamp.
Event pass(std::string id, std::string type, std::string at, std::string status = "confirmed",
           std::string site = "site-a") {
  Event e;
  e.id = std::move(id);
  e.siteId = site;
  e.cameraId = site + "-cam";
  e.personId = "p1";
  e.type = std::move(type);
  // Eight characters are an HH:MM:SS clock time, placed on 2026-10-24 at +10:00. Anything else,
  // including text that is no timestamp, is stored as given.
  e.occurredAt = at.size() == 8 ? "2026-10-24T" + at + "+10:00" : at;
  e.reviewStatus = std::move(status);
  return e;
}

State withEvents(std::vector<Event> events) {
  State state;
  state.sites = {{"site-a"}, {"site-b"}};
  // Each site has one camera. A confirmed pass counts only through a camera of its own site, so
  // moving it elsewhere with withCamera drops it.
  state.cameras = {{"site-a-cam", "site-a"}, {"site-b-cam", "site-b"}};
  state.people = {{"p1", "Иван Петров", "", "Склад"}};
  state.events = List<Event>(std::move(events));
  return state;
}

Event withCamera(Event e, std::string camera) {
  e.cameraId = std::move(camera);
  return e;
}

std::string local(const char* clock) { return std::string("2026-10-24T") + clock + "+10:00"; }

// Intervals are cut at the bounds of the asked day. An entry at 23:00 on the 23rd and an exit at
// 01:30 give the 24th 90 minutes and the 23rd 60.
TEST(Attendance, ScansOnePersonsPasses) {
  struct Case {
    const char* name;
    // Passes of p1 in stored order, and dismissed ones count for nothing. A pending pass of the
    // day makes the row needs_review, even through an unknown camera where a confirmed entry would
    // be ignored.
    std::vector<Event> events;
    const char* date;
    const char* status;
    // Cut to the day, so it is 00:00 when the interval began the day before. It is empty when no
    // interval reaches into the day, as for an exit exactly at 00:00. It is kept for an entry
    // whose exit comes at the same instant, though that row stays absent.
    std::string firstEntry;
    // Only an exit that closes a counted interval; empty when the exit is pending, at another site
    // or after a repeated entry.
    std::string lastExit;
    // Seconds are summed over the intervals and then cut to whole minutes. Two intervals of 90 s
    // make 180 s, so 3 minutes, and 59 seconds alone make 0 although the row is completed.
    std::int64_t minutes;
    // True when an entry of the day has no confirmed exit, also when its exit is pending. An open
    // entry of the day before is not carried over.
    bool open;
    // A repeated entry or an exit at another site adds the ambiguity text as well, and that
    // interval gives no minutes.
    std::vector<std::string> issues;
  };
  // clang-format off
  const Case cases[] = {
      {"no passes", {}, "2026-10-24", "absent", "", "", 0, false, {}},
      {"one interval",
       {pass("in", "entry", "08:00:00"), pass("out", "exit", "12:30:00")},
       "2026-10-24", "completed", local("08:00:00"), local("12:30:00"), 270, false, {}},
      {"across midnight, the later day",
       {pass("in", "entry", "2026-10-23T23:00:00+10:00"), pass("out", "exit", "01:30:00")},
       "2026-10-24", "completed", local("00:00:00"), local("01:30:00"), 90, false, {}},
      {"across midnight, the earlier day",
       {pass("in", "entry", "2026-10-23T23:00:00+10:00"), pass("out", "exit", "01:30:00")},
       "2026-10-23", "completed", "2026-10-23T23:00:00+10:00", local("00:00:00"), 60, false, {}},
      {"times written in UTC", {pass("in", "entry", "2026-10-23T22:00:00Z"), pass("out", "exit", "2026-10-23T23:00:00Z")},
       "2026-10-24", "completed", local("08:00:00"), local("09:00:00"), 60, false, {}},
      {"exit at the entry's instant",
       {pass("in", "entry", "09:00:00"), pass("out", "exit", "09:00:00")},
       "2026-10-24", "absent", local("09:00:00"), "", 0, false, {}},
      {"exit at the day start",
       {pass("in", "entry", "2026-10-23T22:00:00+10:00"), pass("out", "exit", "00:00:00")},
       "2026-10-24", "absent", "", "", 0, false, {}},
      {"two intervals of 90 s",
       {pass("a", "entry", "09:00:00"), pass("b", "exit", "09:01:30"), pass("c", "entry", "10:00:00"),
        pass("d", "exit", "10:01:30")},
       "2026-10-24", "completed", local("09:00:00"), local("10:01:30"), 3, false, {}},
      {"59 seconds", {pass("in", "entry", "09:00:00"), pass("out", "exit", "09:00:59")},
       "2026-10-24", "completed", local("09:00:00"), local("09:00:59"), 0, false, {}},
      {"repeated entry",
       {pass("a", "entry", "09:00:00"), pass("b", "entry", "10:00:00"), pass("c", "exit", "12:00:00")},
       "2026-10-24", "needs_review", local("09:00:00"), "", 0, false, {kRepeated, kAmbiguous}},
      {"interval and a pending pass",
       {pass("a", "entry", "09:00:00"), pass("b", "exit", "10:00:00"), pass("c", "entry", "11:00:00", "pending")},
       "2026-10-24", "needs_review", local("09:00:00"), local("10:00:00"), 60, false, {kPending}},
      {"pending exit keeps the entry open",
       {pass("a", "entry", "09:00:00"), pass("b", "exit", "10:00:00", "pending")},
       "2026-10-24", "present", local("09:00:00"), "", 0, true, {kPending, kOpen}},
      {"pending pass of another day", {pass("a", "entry", "2026-10-23T09:00:00+10:00", "pending")},
       "2026-10-24", "absent", "", "", 0, false, {}},
      {"pending pass through an unknown camera", {withCamera(pass("a", "entry", "09:00:00", "pending"), "cam-x")},
       "2026-10-24", "needs_review", "", "", 0, false, {kPending}},
      {"dismissed passes", {pass("a", "entry", "09:00:00", "dismissed"), pass("b", "exit", "10:00:00", "dismissed")},
       "2026-10-24", "absent", "", "", 0, false, {}},
      {"exit without entry", {pass("a", "exit", "10:00:00")},
       "2026-10-24", "needs_review", "", "", 0, false, {kNoEntry}},
      {"exit without entry on another day", {pass("a", "exit", "2026-10-25T10:00:00+10:00")},
       "2026-10-24", "absent", "", "", 0, false, {}},
      {"exit at another site",
       {pass("a", "entry", "09:00:00"), pass("b", "exit", "10:00:00", "confirmed", "site-b")},
       "2026-10-24", "needs_review", local("09:00:00"), "", 0, false, {kOtherSite, kAmbiguous}},
      {"open entry", {pass("a", "entry", "09:00:00")},
       "2026-10-24", "present", local("09:00:00"), "", 0, true, {kOpen}},
      {"interval, then open entry",
       {pass("a", "entry", "08:00:00"), pass("b", "exit", "09:00:00"), pass("c", "entry", "10:00:00")},
       "2026-10-24", "present", local("08:00:00"), local("09:00:00"), 60, true, {kOpen}},
      {"open entry of the day before", {pass("a", "entry", "2026-10-23T09:00:00+10:00")},
       "2026-10-24", "absent", "", "", 0, false, {}},
      {"entry through a camera of another site", {withCamera(pass("a", "entry", "09:00:00"), "site-b-cam")},
       "2026-10-24", "absent", "", "", 0, false, {}},
      {"entry through an unknown camera", {withCamera(pass("a", "entry", "09:00:00"), "cam-x")},
       "2026-10-24", "absent", "", "", 0, false, {}},
      {"a repeated id is skipped", {pass("a", "entry", "09:00:00"), pass("a", "exit", "10:00:00")},
       "2026-10-24", "present", local("09:00:00"), "", 0, true, {kOpen}},
      {"the earlier pass of an id counts, not the stored first",
       {pass("a", "exit", "10:00:00"), pass("a", "entry", "09:00:00")},
       "2026-10-24", "present", local("09:00:00"), "", 0, true, {kOpen}},
      {"an unparsable time sorts first and hides its id",
       {pass("a", "entry", "09:00:00"), pass("a", "entry", "nine o'clock")},
       "2026-10-24", "absent", "", "", 0, false, {}},
      {"equal instants keep stored order",
       {pass("a", "entry", "09:00:00"), pass("b", "exit", "2026-10-23T23:30:00Z"), pass("c", "entry", "09:30:00")},
       "2026-10-24", "present", local("09:00:00"), local("09:30:00"), 30, true, {kOpen}},
      {"other event types are ignored but use their id",
       {pass("a", "face_match", "08:00:00"), pass("a", "entry", "09:00:00")},
       "2026-10-24", "absent", "", "", 0, false, {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The cases expect passes sorted stably by instant, with the first pass of an id in that order
    // taking the id. A stored exit at 10:00 therefore loses its id to the entry at 09:00. An
    // unparsable time sorts first and hides the valid pass, and so does an ignored face_match. The
    // exit at 23:30Z on the 23rd is 09:30 local; stored before the entry at 09:30, it closes the
    // 09:00 interval first, giving 30 minutes.
    Attendance report = attendanceFor(withEvents(c.events), c.date);
    ASSERT_EQ(report.rows.size(), 1u) << c.name;
    AttendanceRow expected{"p1",         "Иван Петров", "Склад",
                           c.firstEntry, c.lastExit,    c.minutes,
                           c.status,     c.open,        List<std::string>(c.issues)};
    // Compared as JSON text, so every field, issue order included, must match.
    EXPECT_EQ(json::toJson(report.rows[0]), json::toJson(expected)) << c.name;
  }
}

TEST(Attendance, ReportsForOneSiteOnlyWhatConcernsIt) {
  State state = withEvents(
      {pass("a", "entry", "09:00:00", "confirmed", "site-b"), pass("b", "exit", "10:00:00", "confirmed", "site-b"),
       pass("c", "exit", "11:00:00", "pending", "site-b"), pass("f", "face_match", "2026-10-20T08:00:00+10:00")});
  // p2 has no event, so it appears only in the report over every site, which has two rows.
  state.people.push_back({"p2", "Анна Смирнова", "", "Офис"});

  // p1 belongs to site-a only through a face match of another day.
  Attendance atA = attendanceForSite(state, "2026-10-24", "site-a");
  ASSERT_EQ(atA.rows.size(), 1u);
  EXPECT_EQ(atA.rows[0].status, "absent");
  EXPECT_EQ(atA.rows[0].presenceMinutes, 0);
  EXPECT_TRUE(atA.rows[0].issues.empty());

  // At site-b, p1 closed 09:00 to 10:00, which gives 60 minutes, and the pending exit at 11:00
  // makes the row needs_review.
  Attendance atB = attendanceForSite(state, "2026-10-24", "site-b");
  ASSERT_EQ(atB.rows.size(), 1u);
  EXPECT_EQ(atB.rows[0].status, "needs_review");
  EXPECT_EQ(atB.rows[0].presenceMinutes, 60);

  EXPECT_EQ(attendanceForSite(state, "2026-10-24", "site-x").rows.size(), 0u);
  EXPECT_EQ(attendanceFor(state, "2026-10-24").rows.size(), 2u);
}

TEST(Attendance, ExitAtAnotherSiteConcernsBothSites) {
  State state = withEvents({pass("a", "entry", "09:00:00"), pass("b", "exit", "10:00:00", "confirmed", "site-b")});
  // Both sites list p1 with the same issues, since the entry is at one and the exit at the other.
  for (const char* site : {"site-a", "site-b"}) {
    Attendance report = attendanceForSite(state, "2026-10-24", site);
    ASSERT_EQ(report.rows.size(), 1u) << site;
    EXPECT_EQ(report.rows[0].issues, (List<std::string>{kOtherSite, kAmbiguous})) << site;
  }
  // The entry's first time is written only where the entry happened.
  EXPECT_EQ(attendanceForSite(state, "2026-10-24", "site-a").rows[0].firstEntry, local("09:00:00"));
  EXPECT_EQ(attendanceForSite(state, "2026-10-24", "site-b").rows[0].firstEntry, "");
}

TEST(Attendance, SummarisesRows) {
  // p1 is closed from 08:00 to 09:00:30, which is 60 minutes once seconds are cut, then has an
  // open entry at 10:00, so present. p2 has 30 minutes, then a pending exit, so needs_review. p3
  // has no pass and is absent.
  State state =
      withEvents({pass("a", "entry", "08:00:00"), pass("b", "exit", "09:00:30"), pass("c", "entry", "10:00:00")});
  Event other = pass("d", "entry", "08:00:00");
  other.personId = "p2";
  Event otherOut = pass("e", "exit", "08:30:00");
  otherOut.personId = "p2";
  Event otherPending = pass("f", "exit", "08:40:00", "pending");
  otherPending.personId = "p2";
  state.events.push_back(other);
  state.events.push_back(otherOut);
  state.events.push_back(otherPending);
  state.people.push_back({"p2", "Анна Смирнова", "", "Офис"});
  state.people.push_back({"p3", "Олег Сидоров", "", "Офис"});

  Attendance report = attendanceFor(state, "2026-10-24");
  ASSERT_EQ(report.rows.size(), 3u);
  EXPECT_EQ(report.rows[0].status, "present");
  EXPECT_EQ(report.rows[1].status, "needs_review");
  EXPECT_EQ(report.rows[2].status, "absent");
  // Rows follow the order of people. The 90 minutes are p1's 60 and p2's 30, so a present row's
  // closed minutes count too.
  EXPECT_EQ(report.summary, (AttendanceSummary{1, 0, 2, 90}));
}

TEST(Attendance, AnInvalidDateGivesTheHeaderOnly) {
  // An impossible, differently written or empty date still gives a whole report: the date echoed
  // as given, an empty rows list and a zero summary.
  State state = withEvents({pass("a", "entry", "09:00:00")});
  for (const char* date : {"2026-02-30", "24.10.2026", ""}) {
    EXPECT_EQ(json::toJson(attendanceFor(state, date)),
              std::string(R"({"date":")") + date +
                  R"(","timezone":"Asia/Vladivostok","notice":"Демонстрационные данные. Время присутствия по )"
                  R"(закрытым подтверждённым интервалам; не табель рабочего времени.","rows":[],)"
                  R"("summary":{"present":0,"completed":0,"needsReview":0,"totalMinutes":0}})");
  }
}

}  // namespace
}  // namespace lumakor
