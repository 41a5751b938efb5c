#include "domain/attendance.h"

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "domain/demo_day.h"
#include "domain/event_digest.h"
#include "domain/id_set.h"
#include "domain/traffic.h"
#include "time/demo_time.h"
#include "time/rfc3339.h"

namespace lumakor {

namespace {

constexpr std::string_view kNotice =
    "Демонстрационные данные. Время присутствия по закрытым подтверждённым интервалам; не табель рабочего времени.";

constexpr std::string_view kIssuePending = "Неподтверждённый проход";
constexpr std::string_view kIssueRepeatedEntry = "Повторный вход без выхода";
constexpr std::string_view kIssueExitWithoutEntry = "Выход без входа";
constexpr std::string_view kIssueOtherSite = "Вход и выход на разных объектах";
constexpr std::string_view kIssueAmbiguous = "Неоднозначный интервал исключён из расчёта";
constexpr std::string_view kIssueOpen = "Интервал не закрыт; часы не начислены";

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kNanosPerMinute = 60 * kNanosPerSecond;

std::string inDemoZone(const Timestamp& t) { return formatRfc3339(t.inOffset(kDemoOffsetSeconds)); }

std::int64_t nanosBetween(const Timestamp& from, const Timestamp& to) {
  return (to.seconds - from.seconds) * kNanosPerSecond + (to.nanos - from.nanos);
}

bool before(const Timestamp& a, const Timestamp& b) { return compareInstants(a, b) < 0; }

// PersonScan runs the entry/exit state machine of one person over that
// person's `eventCount` events in time order and fills the person's row.
class PersonScan {
 public:
  PersonScan(const DemoDay& day, std::string_view siteID, AttendanceRow& row, std::size_t eventCount)
      : day_(day), siteID_(siteID), row_(row), seen_(eventCount) {}

  void visit(const TimedEvent& timed) {
    const Event& e = *timed.event;
    if (!seen_.insert(e.id)) return;
    if (!timed.at) return;
    const Timestamp& t = *timed.at;
    bool inDay = day_.contains(t);
    bool entry = e.type == "entry";
    if (!entry && e.type != "exit") return;

    // A pending pass needs no valid camera and never opens or closes anything.
    if (e.reviewStatus == "pending") {
      if (inDay && relevant(e.siteId)) addIssue(kIssuePending);
      return;
    }
    if (e.reviewStatus != "confirmed" || !timed.validCamera) return;

    if (entry) {
      enter(e, t, inDay);
    } else if (!entered_) {
      if (inDay && relevant(e.siteId)) addIssue(kIssueExitWithoutEntry);
    } else if (e.siteId != entrySite_) {
      if (before(day_.start, t) && before(*entered_, day_.end) && relevant(entrySite_, e.siteId)) {
        addIssue(kIssueOtherSite);
        addIssue(kIssueAmbiguous);
      }
      close();
    } else {
      exitAtEntrySite(t);
    }
  }

  // finish marks a still open entry of the day, settles the row's status and
  // minutes, and adds the row to the summary.
  void finish(AttendanceSummary& summary) {
    if (entered_ && day_.contains(*entered_) && relevant(entrySite_)) {
      row_.openInterval = true;
      addIssue(kIssueOpen);
    }
    if (hadInterval_) row_.status = "completed";
    if (row_.openInterval) {
      row_.status = "present";
      ++summary.present;
    }
    if (!row_.issues.empty()) {
      if (!row_.openInterval) row_.status = "needs_review";
      ++summary.needsReview;
    }
    if (row_.status == "completed") ++summary.completed;
    // The sum of the credited intervals is rounded down, not each interval.
    row_.presenceMinutes = presenceNanos_ / kNanosPerMinute;
    summary.totalMinutes += row_.presenceMinutes;
  }

 private:
  void enter(const Event& e, const Timestamp& t, bool inDay) {
    if (entered_) {
      // The open entry keeps its time and site; the interval can no longer be trusted.
      if (inDay && relevant(entrySite_, e.siteId)) addIssue(kIssueRepeatedEntry);
      ambiguous_ = true;
      return;
    }
    if (!before(t, day_.end)) return;
    entered_ = t;
    entrySite_ = e.siteId;
    ambiguous_ = false;
    if (inDay && row_.firstEntry.empty() && relevant(entrySite_)) row_.firstEntry = inDemoZone(t);
  }

  void exitAtEntrySite(const Timestamp& t) {
    const Timestamp& left = before(*entered_, day_.start) ? day_.start : *entered_;
    const Timestamp& right = before(day_.end, t) ? day_.end : t;
    if (before(left, right) && relevant(entrySite_)) {
      if (ambiguous_) {
        addIssue(kIssueAmbiguous);
      } else {
        presenceNanos_ += nanosBetween(left, right);
        if (row_.firstEntry.empty()) row_.firstEntry = inDemoZone(left);
        row_.lastExit = inDemoZone(right);
        hadInterval_ = true;
      }
    }
    close();
  }

  void close() {
    entered_.reset();
    entrySite_ = {};
    ambiguous_ = false;
  }

  // relevant: the report covers all sites, or one of the given sites is its site.
  [[nodiscard]] bool relevant(std::string_view site) const { return siteID_.empty() || site == siteID_; }
  [[nodiscard]] bool relevant(std::string_view a, std::string_view b) const { return relevant(a) || relevant(b); }

  void addIssue(std::string_view issue) {
    const auto& issues = std::as_const(row_.issues);
    if (std::find(issues.begin(), issues.end(), issue) == issues.end()) row_.issues.push_back(std::string(issue));
  }

  const DemoDay& day_;
  std::string_view siteID_;
  AttendanceRow& row_;

  std::optional<Timestamp> entered_;  // the open entry, if any
  std::string_view entrySite_;
  bool ambiguous_ = false;
  bool hadInterval_ = false;
  std::int64_t presenceNanos_ = 0;
  IdSet seen_;
};

// siteMembers returns the people with any event at the site through a valid
// camera, whatever its type, status or day.
template <class ValidCamera>
std::unordered_set<std::string_view> siteMembers(const List<Event>& events, std::string_view siteID,
                                                 const ValidCamera& validCamera) {
  std::unordered_set<std::string_view> members;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.siteId == siteID && validCamera(i, e)) members.insert(e.personId);
  }
  return members;
}

// parsedTimelines parses and sorts the events of the reported people only,
// for a state without a digest that describes it.
PersonTimelines parsedTimelines(const State& state, const std::unordered_set<std::string_view>& reported,
                                const EventCameras& cameras) {
  std::vector<TimedEvent> timed;
  for (const Event& event : state.events) {
    if (reported.contains(event.personId))
      timed.push_back({&event, parseRfc3339(event.occurredAt), cameras.valid(event)});
  }
  return PersonTimelines(std::move(timed));
}

// addRows scans the events of every reported person, in the order of the
// state's people, into the report's rows and summary.
void addRows(const State& state, const DemoDay& day, std::string_view siteID,
             const std::unordered_set<std::string_view>& members, const PersonTimelines& timelines,
             Attendance& report) {
  auto& rows = report.rows;
  rows.reserve(siteID.empty() ? state.people.size() : members.size());
  for (const Person& person : state.people) {
    if (!siteID.empty() && !members.contains(person.id)) continue;
    std::span<const TimedEvent> events = timelines.eventsOf(person.id);
    AttendanceRow& row = rows.emplace_back();
    row.personId = person.id;
    row.name = person.name;
    row.department = person.department;
    row.status = "absent";
    PersonScan scan(day, siteID, row, events.size());
    for (const TimedEvent& t : events) scan.visit(t);
    scan.finish(report.summary);
  }
}

}  // namespace

Attendance attendanceForSite(const State& state, std::string_view date, std::string_view siteID) {
  Attendance report;
  report.date = std::string(date);
  report.timezone = std::string(kDemoZoneName);
  report.notice = std::string(kNotice);
  std::optional<DemoDay> day = demoDay(date);
  if (!day) return report;

  // Without a digest that describes the state, the cameras are looked up and
  // the reported people's events parsed and sorted here.
  const EventDigest* digest = EventDigest::of(state);
  std::optional<EventCameras> cameras;
  if (digest == nullptr) cameras.emplace(state);
  auto validCamera = [&](std::size_t i, const Event& e) { return digest ? digest->validCamera(i) : cameras->valid(e); };

  std::unordered_set<std::string_view> members;
  if (!siteID.empty()) members = siteMembers(state.events, siteID, validCamera);
  if (digest != nullptr) {
    addRows(state, *day, siteID, members, digest->timelines(), report);
    return report;
  }
  std::unordered_set<std::string_view> reported = members;
  if (siteID.empty()) {
    for (const Person& person : state.people) reported.insert(person.id);
  }
  addRows(state, *day, siteID, members, parsedTimelines(state, reported, *cameras), report);
  return report;
}

Attendance attendanceFor(const State& state, std::string_view date) { return attendanceForSite(state, date, ""); }

}  // namespace lumakor
