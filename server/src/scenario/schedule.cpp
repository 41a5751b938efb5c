/*
 * Decides whether an instant is inside a schedule by reading it on the zone's wall clock and
 * comparing its minute of the day with the parsed start and end. Weekdays count from Sunday as 0.
 */
#include "scenario/schedule.h"

#include <algorithm>

#include "scenario/time_zones.h"
#include "scenario/validation.h"

namespace lumakor {

bool insideScenarioSchedule(const Timestamp& at, const ScenarioSchedule& schedule) {
  if (!schedule.enabled) return true;
  std::optional<CivilTime> local = civilTimeInZone(at, schedule.timezone);
  std::optional<int> start = minuteOfDay(schedule.start);
  std::optional<int> end = minuteOfDay(schedule.end);
  if (!local || !start || !end) return false;

  auto listed = [&](int day) {
    return std::find(schedule.days.begin(), schedule.days.end(), day) != schedule.days.end();
  };
  int minute = local->hour * 60 + local->minute;
  if (*start == *end) return listed(local->weekday);
  if (*start < *end) return listed(local->weekday) && *start <= minute && minute < *end;
  // Across midnight: the evening part belongs to this day, the morning part
  // to the day before.
  if (minute >= *start) return listed(local->weekday);
  // Example: for a window 22:00–06:00, Monday 02:00 (weekday 1) checks day (1+6)%7 = 0, Sunday,
  // the day on which that night's window opened.
  if (minute < *end) return listed((local->weekday + 6) % 7);
  return false;
}

}  // namespace lumakor
