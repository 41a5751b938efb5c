// The RFC 3339 parser on arbitrary text: whatever it accepts must be a real
// instant that formats back to text the parser reads as the same instant and
// offset, and the day part must agree with the date parser.

#include "fuzz_check.h"
#include "time/rfc3339.h"

using namespace lumakor;

namespace {

bool sameTimestamp(const Timestamp& a, const Timestamp& b) {
  return a.seconds == b.seconds && a.nanos == b.nanos && a.offsetSeconds == b.offsetSeconds;
}

}  // namespace

LUMAKOR_FUZZ_TARGET(rfc3339) {
  std::optional<Timestamp> parsed = parseRfc3339(input);
  std::optional<CivilDate> date = parseDate(input.substr(0, 10));
  if (!parsed) return;

  const Timestamp& t = *parsed;
  fuzz::check(t.nanos >= 0 && t.nanos <= 999999999, "fraction out of range");
  fuzz::check(t.offsetSeconds > -86400 && t.offsetSeconds < 86400, "offset out of range");
  fuzz::check(date.has_value(), "a timestamp's day is not a date");

  // The clock of its own offset shows what the text says.
  CivilTime civil = civilTime(t);
  fuzz::check(formatDate(civil.date) == input.substr(0, 10), "the day does not read back");
  fuzz::check(civil.date.year == date->year && civil.date.month == date->month && civil.date.day == date->day,
              "civil date differs from the parsed date");
  fuzz::check(civil.weekday >= 0 && civil.weekday <= 6, "weekday out of range");
  fuzz::check(daysFromCivil(civilFromDays(daysFromCivil(*date))) == daysFromCivil(*date), "day count does not invert");

  // Formatting is the parser's inverse, up to the spelling of the offset and
  // of the fraction's trailing zeros.
  std::string nano = formatRfc3339Nano(t);
  std::optional<Timestamp> again = parseRfc3339(nano);
  fuzz::check(again && sameTimestamp(*again, t), "formatted timestamp does not read back");
  fuzz::check(formatRfc3339Nano(*again) == nano, "formatting is not stable");
  fuzz::check(nano.substr(0, 19) == input.substr(0, 19), "date and clock changed on formatting");

  std::string seconds = formatRfc3339(t);
  std::optional<Timestamp> whole = parseRfc3339(seconds);
  fuzz::check(whole && whole->seconds == t.seconds && whole->nanos == 0, "whole-second form does not read back");

  // Shown at another offset it is the same instant, as long as the year
  // stays one that RFC 3339 can write (0000 to 9999).
  Timestamp utc = t.inOffset(0);
  std::int64_t utcYear = civilTime(utc).date.year;
  if (utcYear >= 0 && utcYear <= 9999) {
    std::optional<Timestamp> shifted = parseRfc3339(formatRfc3339Nano(utc));
    fuzz::check(shifted && compareInstants(*shifted, t) == 0, "the instant moved when shown in UTC");
  }
}
