#pragma once

// One calendar day of the demo zone, as the reports read it.

#include <optional>
#include <string_view>

#include "time/demo_time.h"
#include "time/rfc3339.h"

namespace lumakor {

// DemoDay is a local day of the demo zone (UTC+10) as the half-open range of
// instants [start, end).
struct DemoDay {
  Timestamp start;
  Timestamp end;

  // contains is true for start <= instant < end. Both bounds are whole
  // seconds, so the instant's fraction cannot change the answer.
  [[nodiscard]] bool contains(const Timestamp& instant) const {
    return start.seconds <= instant.seconds && instant.seconds < end.seconds;
  }
  // hourOf is the local hour (0 to 23) of an instant the day contains.
  [[nodiscard]] int hourOf(const Timestamp& instant) const {
    return static_cast<int>((instant.seconds - start.seconds) / 3600);
  }
};

// demoDay reads `date` (YYYY-MM-DD, as parseDate accepts it) as a day of the
// demo zone; nullopt when it is not such a date.
inline std::optional<DemoDay> demoDay(std::string_view date) {
  std::optional<CivilDate> civil = parseDate(date);
  if (!civil) return std::nullopt;
  constexpr std::int64_t kSecondsPerDay = 86400;
  std::int64_t start = daysFromCivil(*civil) * kSecondsPerDay - kDemoOffsetSeconds;
  return DemoDay{{start, 0, kDemoOffsetSeconds}, {start + kSecondsPerDay, 0, kDemoOffsetSeconds}};
}

}  // namespace lumakor
