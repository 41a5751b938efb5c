// The attendance report of a requested day and site, as JSON and as a CSV
// download.

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/application.h"
#include "api/site_scope.h"
#include "csv/csv.h"
#include "domain/attendance.h"
#include "http/respond.h"
#include "repository/repository.h"

namespace lumakor {

namespace {

constexpr std::string_view kFilePrefix = "attachment; filename=lumakor-demo-presence-";
constexpr std::string_view kFileSuffix = ".csv";
constexpr std::array<std::string_view, 11> kColumns = {
    "mode",       "date",          "person_id", "name",
    "department", "first_entry",   "last_exit", "confirmed_presence_minutes",
    "status",     "open_interval", "issues"};
constexpr std::string_view kIssueSeparator = "; ";

// requestedReport computes the report that both routes answer with, or returns
// the refusal of the date or the site.
std::optional<http::Response> requestedReport(const Repository& repo, const http::Request& request,
                                              Attendance& report) {
  std::string date;
  if (auto refusal = http::requestedDate(request, date)) return refusal;
  std::shared_ptr<const State> snapshot = repo.snapshot();
  // The view only checks the site: membership needs every event of the state.
  State view;
  if (auto refusal = http::scopedState(request, *snapshot, view)) return refusal;
  report = attendanceForSite(*snapshot, date, http::requestedSiteID(request));
  return std::nullopt;
}

std::string joinedIssues(const List<std::string>& issues) {
  std::string joined;
  for (const std::string& issue : issues) {
    if (!joined.empty()) joined += kIssueSeparator;
    joined += issue;
  }
  return joined;
}

// AttendanceCsv writes the download a few rows at a time: the byte-order
// mark and the header first, then one line per row, every value guarded
// against formulas. It stops at the first failed write; the client has the
// status already.
class AttendanceCsv {
 public:
  explicit AttendanceCsv(std::shared_ptr<const Attendance> report) : report_(std::move(report)) {}

  bool operator()(http::BodyWriter& out) {
    csv::Writer writer(out);
    bool writing = true;
    if (!started_) {
      writing = writer.writeRaw(csv::kByteOrderMark) && writer.writeRecordRange(kColumns);
      started_ = true;
    }
    const List<AttendanceRow>& rows = report_->rows;
    std::size_t end = std::min(next_ + kRowsPerPiece, rows.size());
    for (; writing && next_ < end; ++next_) writing = writer.writeRecordRange(fields(rows[next_]));
    return writer.flush() && writing && next_ < rows.size();
  }

 private:
  static constexpr std::size_t kRowsPerPiece = 128;

  std::array<std::string, kColumns.size()> fields(const AttendanceRow& row) const {
    return {csv::csvSafe("demo"),
            csv::csvSafe(report_->date),
            csv::csvSafe(row.personId),
            csv::csvSafe(row.name),
            csv::csvSafe(row.department),
            csv::csvSafe(row.firstEntry),
            csv::csvSafe(row.lastExit),
            csv::csvSafe(std::to_string(row.presenceMinutes)),
            csv::csvSafe(row.status),
            csv::csvSafe(row.openInterval ? "true" : "false"),
            csv::csvSafe(joinedIssues(row.issues))};
  }

  std::shared_ptr<const Attendance> report_;
  std::size_t next_ = 0;  // the first row not yet written
  bool started_ = false;
};

}  // namespace

http::Response application::attendance(const http::Request& request) const {
  Attendance report;
  if (auto refusal = requestedReport(repo, request, report)) return *refusal;
  return http::respond(200, report);
}

http::Response application::exportAttendance(const http::Request& request) const {
  auto report = std::make_shared<Attendance>();
  if (auto refusal = requestedReport(repo, request, *report)) return *refusal;
  http::Response response;
  response.status = 200;
  response.headers.set("Content-Type", csv::kContentType);
  response.headers.set("Content-Disposition", std::string(kFilePrefix) + report->date + std::string(kFileSuffix));
  response.streamBody = [report = std::shared_ptr<const Attendance>(report)] {
    return http::BodySource(AttendanceCsv{report});
  };
  return response;
}

}  // namespace lumakor
