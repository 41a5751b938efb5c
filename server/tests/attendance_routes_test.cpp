/*
 * Checks the attendance routes of the demo application: the JSON report and the CSV download read
 * the same date and siteId parameters, refuse the same queries with the same JSON error, and agree
 * with attendanceForSite on the demo state. The later tests check one CSV line per report row and
 * the guarding of fields a spreadsheet could read as formulas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "demo_app.h"
#include "domain/attendance.h"
#include "json/writer.h"

namespace lumakor {
namespace {

using testing::DemoApp;
using testing::errorCode;
using testing::get;

// Every export starts with these bytes and column names, in the order in which each row writes its
// fields.
constexpr std::string_view kCsvHeader =
    "\xEF\xBB\xBFmode,date,person_id,name,department,first_entry,last_exit,confirmed_presence_minutes,status,"
    "open_interval,issues\n";

TEST(AttendanceRoutes, AnswerTheRequestedDayAndSiteOrRefuse) {
  DemoApp demo;
  struct Case {
    const char* query;
    const char* code;  // "" for a report
    const char* date;
    const char* site;
  };
  // An empty date or siteId falls back to the demo day and all sites. Of two dates only the first
  // is read, because the second, garbage, would be refused. The date is checked before the site,
  // so the last query fails on its date although its site is unknown too.
  const Case cases[] = {
      {"", "", "2026-10-24", ""},
      {"?date=", "", "2026-10-24", ""},
      {"?date=2026-10-25", "", "2026-10-25", ""},
      {"?date=2026-10-24&date=garbage", "", "2026-10-24", ""},
      {"?siteId=site-office", "", "2026-10-24", "site-office"},
      {"?siteId=site-logistics&date=2026-10-23", "", "2026-10-23", "site-logistics"},
      {"?siteId=", "", "2026-10-24", ""},
      {"?date=2026-02-30", "invalid_date", "", ""},
      {"?date=2026-10-24T00:00:00Z", "invalid_date", "", ""},
      {"?siteId=site-nowhere", "site_not_found", "", ""},
      {"?date=24.10.2026&siteId=site-nowhere", "invalid_date", "", ""},
  };
  auto state = demo.state();
  for (const auto& c : cases) {
    http::Response json = demo.app->attendance(get(std::string("/api/v1/attendance") + c.query));
    http::Response csv = demo.app->exportAttendance(get(std::string("/api/v1/attendance/export") + c.query));
    if (*c.code != '\0') {
      // Refusals of the download are JSON too.
      for (const http::Response* refusal : {&json, &csv}) {
        EXPECT_EQ(refusal->status, 400) << c.query;
        EXPECT_EQ(errorCode(*refusal), c.code) << c.query;
        EXPECT_EQ(refusal->headers.get("Content-Type"), "application/json; charset=utf-8");
      }
      continue;
    }
    EXPECT_EQ(json.status, 200) << c.query;
    EXPECT_EQ(json.body, json::toJson(attendanceForSite(*state, c.date, c.site)) + "\n") << c.query;
    EXPECT_EQ(csv.status, 200) << c.query;
    EXPECT_EQ(csv.headers.get("Content-Type"), "text/csv; charset=utf-8");
    EXPECT_EQ(csv.headers.get("Content-Disposition"),
              std::string("attachment; filename=lumakor-demo-presence-") + c.date + ".csv");
    EXPECT_TRUE(http::materialize(csv).starts_with(kCsvHeader)) << c.query;
  }
  // The logistics site has no row on the demo day, so its download is the header alone.
  EXPECT_EQ(http::materialize(demo.app->exportAttendance(get("/api/v1/attendance/export?siteId=site-logistics"))),
            kCsvHeader);
}

TEST(AttendanceRoutes, WriteOneCsvLinePerRow) {
  DemoApp demo;
  std::string csv = http::materialize(demo.app->exportAttendance(get("/api/v1/attendance/export")));
  auto state = demo.state();
  const std::string& name2 = state->people[1].name;
  const std::string& name3 = state->people[2].name;
  // Person 2 has one closed interval, 08:12 to 13:48, which gives 336 minutes. Person 3 has only
  // an open entry, so 0 minutes, open_interval true and two issue texts joined by "; ".
  EXPECT_NE(csv.find("\ndemo,2026-10-24,person-2," + name2 +
                     ",Инженерный отдел,2026-10-24T08:12:00+10:00,2026-10-24T13:48:00+10:00,336,completed,false,\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\ndemo,2026-10-24,person-3," + name3 +
                     ",Логистика,2026-10-24T08:03:00+10:00,,0,present,true,"
                     "Неподтверждённый проход; Интервал не закрыт; часы не начислены\n"),
            std::string::npos)
      << csv;
  // Nine line breaks: the header and eight rows.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 9);
}

TEST(AttendanceRoutes, GuardCsvFieldsAgainstFormulas) {
  DemoApp demo;
  ASSERT_TRUE(demo.repo
                  ->update([](State& state) {
                    state.people = {{"p-1", "=HYPERLINK(1)", "", "Склад"},
                                    {"p-2", "Олег Ким", "", " -5"},
                                    {"p-3", "+7, друг", "", "Склад"},
                                    {"p-4", " Анна", "", "@home"}};
                    return Status();
                  })
                  .ok());
  // A field starting with =, +, - or @, also after leading spaces as in " -5", gets an apostrophe
  // in front. Quoting comes after that guard, so "'+7, друг" is quoted for its comma and " Анна"
  // for its leading space. "' -5" no longer starts with a space, so it needs no quotes.
  EXPECT_EQ(http::materialize(demo.app->exportAttendance(get("/api/v1/attendance/export?date=2026-10-25"))),
            std::string(kCsvHeader) +
                "demo,2026-10-25,p-1,'=HYPERLINK(1),Склад,,,0,absent,false,\n"
                "demo,2026-10-25,p-2,Олег Ким,' -5,,,0,absent,false,\n"
                "demo,2026-10-25,p-3,\"'+7, друг\",Склад,,,0,absent,false,\n"
                "demo,2026-10-25,p-4,\" Анна\",'@home,,,0,absent,false,\n");
}

}  // namespace
}  // namespace lumakor
