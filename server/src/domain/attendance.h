#pragma once

// The attendance (presence) report of one local day: per person, the
// confirmed presence credited from closed entry/exit intervals at one site,
// and every irregularity that an operator should review.

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "json/fields.h"
#include "model/state.h"
#include "support/list.h"

namespace lumakor {

// AttendanceRow is one reported person. firstEntry and lastExit are written
// in the demo zone with seconds ("2026-10-24T07:58:00+10:00") or are "".
struct AttendanceRow {
  std::string personId;
  std::string name;
  std::string department;
  std::string firstEntry;
  std::string lastExit;
  std::int64_t presenceMinutes = 0;
  std::string status;  // "absent", "completed", "present" or "needs_review"
  bool openInterval = false;
  List<std::string> issues = List<std::string>::emptyList();  // each text once, in order of first occurrence

  static constexpr auto jsonFields() {
    return std::tuple{json::field("personId", &AttendanceRow::personId),
                      json::field("name", &AttendanceRow::name),
                      json::field("department", &AttendanceRow::department),
                      json::field("firstEntry", &AttendanceRow::firstEntry),
                      json::field("lastExit", &AttendanceRow::lastExit),
                      json::field("presenceMinutes", &AttendanceRow::presenceMinutes),
                      json::field("status", &AttendanceRow::status),
                      json::field("openInterval", &AttendanceRow::openInterval),
                      json::field("issues", &AttendanceRow::issues)};
  }
  bool operator==(const AttendanceRow&) const = default;
};

// AttendanceSummary counts over the rows. A "present" row is also counted in
// needsReview, since a still open interval is an issue.
struct AttendanceSummary {
  std::int64_t present = 0;
  std::int64_t completed = 0;
  std::int64_t needsReview = 0;
  std::int64_t totalMinutes = 0;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("present", &AttendanceSummary::present),
                      json::field("completed", &AttendanceSummary::completed),
                      json::field("needsReview", &AttendanceSummary::needsReview),
                      json::field("totalMinutes", &AttendanceSummary::totalMinutes)};
  }
  bool operator==(const AttendanceSummary&) const = default;
};

// Attendance is the report of one day: a row per reported person in the
// order of the state's people.
struct Attendance {
  std::string date;
  std::string timezone;
  std::string notice;
  List<AttendanceRow> rows = List<AttendanceRow>::emptyList();
  AttendanceSummary summary;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("date", &Attendance::date), json::field("timezone", &Attendance::timezone),
                      json::field("notice", &Attendance::notice), json::field("rows", &Attendance::rows),
                      json::field("summary", &Attendance::summary)};
  }
  bool operator==(const Attendance&) const = default;
};

// attendanceForSite computes the report of `date` (YYYY-MM-DD; any other text
// gives the header without rows). With a `siteID`, only people with an event
// at that site are reported, and only what concerns that site raises issues
// or credits time; an empty `siteID` means all sites.
Attendance attendanceForSite(const State& state, std::string_view date, std::string_view siteID);

// attendanceFor is attendanceForSite over all sites.
Attendance attendanceFor(const State& state, std::string_view date);

}  // namespace lumakor
