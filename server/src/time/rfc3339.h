#pragma once

// The one RFC 3339 parser and formatter of the system, and the calendar
// arithmetic behind it. Parsing is strict: "YYYY-MM-DDTHH:MM:SS", an optional
// fraction of one or more digits after "." (read to the nanosecond, further
// digits cut off), then "Z" or "+hh:mm"/"-hh:mm"; upper-case separators only,
// every field in range, the day valid for its month. Nothing else is guessed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumakor {

// Timestamp is an instant together with the UTC offset it is shown in.
// Comparisons of instants use `seconds` and `nanos` only.
struct Timestamp {
  std::int64_t seconds = 0;        // since 1970-01-01T00:00:00Z
  std::int32_t nanos = 0;          // 0 to 999999999
  std::int32_t offsetSeconds = 0;  // east of UTC

  // inOffset returns the same instant shown at another UTC offset.
  [[nodiscard]] Timestamp inOffset(std::int32_t offset) const { return {seconds, nanos, offset}; }
};

// compareInstants orders two timestamps by instant: negative, zero or positive.
int compareInstants(const Timestamp& a, const Timestamp& b);

// CivilDate is a calendar day.
struct CivilDate {
  std::int64_t year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

// CivilTime is a timestamp read on the clock of its offset.
struct CivilTime {
  CivilDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 0 Sunday ... 6 Saturday
};

// parseRfc3339 reads an RFC 3339 date-time; nullopt when it is not one.
std::optional<Timestamp> parseRfc3339(std::string_view text);

// formatRfc3339 writes seconds precision in the timestamp's offset ("Z" for a
// zero offset), e.g. 2026-10-24T07:58:00+10:00.
std::string formatRfc3339(const Timestamp& t);
// formatRfc3339Nano adds the fraction of a second with up to nine digits,
// trailing zeros dropped and no fraction when it is zero.
std::string formatRfc3339Nano(const Timestamp& t);

// civilTime reads `t` on the clock of its own offset.
CivilTime civilTime(const Timestamp& t);

// parseDate reads a day written YYYY-MM-DD that formats back to the same text
// (so 2026-02-30, 2026-1-05 and +2026-01-05 are refused).
std::optional<CivilDate> parseDate(std::string_view text);
// formatDate writes YYYY-MM-DD.
std::string formatDate(const CivilDate& date);

// daysFromCivil counts days from 1970-01-01 to `date` (negative before it).
std::int64_t daysFromCivil(const CivilDate& date);
// civilFromDays is the inverse of daysFromCivil.
CivilDate civilFromDays(std::int64_t days);

// nowUtc reads the system clock, offset zero.
Timestamp nowUtc();
// nowUtcSeconds is the current UTC time written with whole seconds and "Z",
// the form of audit entries and of the bootstrap's generatedAt.
std::string nowUtcSeconds();

}  // namespace lumakor
