// The state file reader on arbitrary text, as the repository opens a state
// file, with what the repository and the dashboard's reports derive from
// what it read: references between lists are taken as they are.
// Whatever it accepts is what the next change writes back: that text must
// read back to the same state, and the repository's copy of the state must
// write the same text, or a change would alter data nobody touched.

#include "domain/attendance.h"
#include "domain/event_digest.h"
#include "domain/traffic.h"
#include "fuzz_check.h"
#include "http/respond.h"
#include "json/writer.h"
#include "model/state.h"
#include "repository/repository.h"
#include "time/demo_time.h"
#include "time/rfc3339.h"

using namespace lumakor;

LUMAKOR_FUZZ_TARGET(state_file) {
  Result<State> read = parseState(input);
  if (!read.ok()) {
    fuzz::check(!read.error().message().empty(), "refused without a message");
    return;
  }
  const State& state = read.value();
  fuzz::check(state.version == 1 && state.mode == "demo", "accepted another version or mode");

  // What opening derives from the state: the event digest that the reports
  // read instead of working it out again. They must come to the same.
  State view = state;
  view.eventDigest.value = EventDigest::forState(view, nullptr);
  fuzz::check(EventDigest::of(view) != nullptr, "the digest does not describe its own state");
  fuzz::check(view.eventDigest.value->feed() == withoutLineCrossings(state.events), "the digest's feed differs");
  fuzz::check(trafficFor(view, kDemoDay) == trafficFor(state, kDemoDay), "the digest changes the traffic report");
  Attendance attendance = attendanceFor(view, kDemoDay);
  fuzz::check(attendance == attendanceFor(state, kDemoDay), "the digest changes the attendance report");
  std::string_view firstSite = state.sites.empty() ? "" : std::string_view(state.sites.items().front().id);
  fuzz::check(attendanceForSite(view, kDemoDay, firstSite) == attendanceForSite(state, kDemoDay, firstSite),
              "the digest changes a site's attendance report");
  std::int64_t total = 0;
  for (const AttendanceRow& row : attendance.rows) {
    fuzz::check(row.presenceMinutes >= 0 && row.presenceMinutes <= 24 * 60, "presence beyond the day");
    total += row.presenceMinutes;
    for (const std::string& time : {row.firstEntry, row.lastExit}) {
      auto at = parseRfc3339(time);
      fuzz::check(time.empty() || (at && at->offsetSeconds == kDemoOffsetSeconds && time.starts_with(kDemoDay)),
                  "a reported time is not on the day in the demo zone");
    }
  }
  fuzz::check(attendance.summary.totalMinutes == total, "the summary does not add up the rows");

  std::string written = json::toIndentedJson(state);
  Result<State> again = parseState(written);
  fuzz::check(again.ok(), "the written state is refused");
  fuzz::check(json::toIndentedJson(again.value()) == written, "the written state reads back differently");
  fuzz::check(json::toIndentedJson(cloneState(state)) == written, "the copy of the state writes differently");
}
