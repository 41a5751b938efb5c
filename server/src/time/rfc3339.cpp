/*
 * Converts between RFC 3339 timestamps, calendar dates and Unix seconds. A Timestamp keeps UTC
 * seconds, nanoseconds and the offset it was written with, so civilTime adds the offset back to
 * get local fields and the formatters reproduce the local form. daysFromCivil and civilFromDays
 * map Gregorian dates to days since 1970-01-01 and back, and the parsers, formatters and civilTime
 * all go through them.
 */
#include "time/rfc3339.h"

#include <chrono>
#include <cstdio>

namespace lumakor {

// Orders by instant only: offsetSeconds is ignored, so 14:32+10:00 and 04:32Z on the same day
// compare equal.
int compareInstants(const Timestamp& a, const Timestamp& b) {
  if (a.seconds != b.seconds) return a.seconds < b.seconds ? -1 : 1;
  if (a.nanos != b.nanos) return a.nanos < b.nanos ? -1 : 1;
  return 0;
}

// Days-from-civil after Howard Hinnant's public-domain algorithm.
std::int64_t daysFromCivil(const CivilDate& date) {
  // Years are counted from March, so the leap day falls at the end of the year and January and
  // February belong to the year before.
  std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Floor division into 400-year eras of 146097 days keeps yoe from 0 to 399 for negative years
  // too.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  auto yoe = static_cast<unsigned>(y - era * 400);
  // mp counts months from March as 0; it expects month from 1 to 12.
  unsigned mp = static_cast<unsigned>(date.month + (date.month > 2 ? -3 : 9));
  unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(date.day) - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: y 1969, era 4, yoe 369, mp 10, doy 306, doe 135080, and 4 * 146097 + 135080 -
  // 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate civilFromDays(std::int64_t z) {
  z += 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  auto doe = static_cast<unsigned>(z - era * 146097);
  // The year within the era is found by taking out the leap days of the four-year, century and
  // 400-year cycles before dividing by 365.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  unsigned d = doy - (153 * mp + 2) / 5 + 1;
  unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // mp 10 and 11 are January and February of the next calendar year, which undoes the March-based
  // count.
  return {y + (m <= 2 ? 1 : 0), static_cast<int>(m), static_cast<int>(d)};
}

namespace {

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// digits reads exactly `count` ASCII digits at `text[at]`.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  // out is written only when all count characters are digits and lie within text.
  if (at + count > text.size()) return false;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

bool validDate(int year, int month, int day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

void appendTwo(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

// appendYear writes the year with at least four digits, as "%04lld" would.
void appendYear(std::string& out, std::int64_t year) {
  // Outside 0 to 9999, snprintf writes the sign and any extra digits; within it the four digits
  // come from two pairs.
  if (year < 0 || year > 9999) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%04lld", static_cast<long long>(year));
    out += buffer;
    return;
  }
  appendTwo(out, static_cast<int>(year / 100));
  appendTwo(out, static_cast<int>(year % 100));
}

std::string formatWithFraction(const Timestamp& t, bool withFraction) {
  // Written digit by digit: the reports format many times per request.
  CivilTime c = civilTime(t);
  std::string out;
  out.reserve(35);
  appendYear(out, c.date.year);
  out += '-';
  appendTwo(out, c.date.month);
  out += '-';
  appendTwo(out, c.date.day);
  out += 'T';
  appendTwo(out, c.hour);
  out += ':';
  appendTwo(out, c.minute);
  out += ':';
  appendTwo(out, c.second);
  // The fraction appears only when asked for and non-zero, so formatRfc3339 always ends at whole
  // seconds.
  if (withFraction && t.nanos != 0) {
    char fraction[9];
    std::int32_t rest = t.nanos;
    // Fills nine digits right to left, then drops trailing zeros: 120000000 nanoseconds becomes
    // ".12".
    for (int i = 8; i >= 0; --i, rest /= 10) fraction[i] = static_cast<char>('0' + rest % 10);
    std::string_view digitsText(fraction, 9);
    while (!digitsText.empty() && digitsText.back() == '0') digitsText.remove_suffix(1);
    out += '.';
    out += digitsText;
  }
  if (t.offsetSeconds == 0) {
    out += 'Z';
  } else {
    int offset = t.offsetSeconds;
    out += offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    // Only hours and minutes of the offset are written; -36000 gives "-10:00".
    appendTwo(out, offset / 3600);
    out += ':';
    appendTwo(out, offset / 60 % 60);
  }
  return out;
}

}  // namespace

std::optional<Timestamp> parseRfc3339(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The size test must come before the fixed positions are read, since text[19] is later read
  // without a check.
  if (!digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-' ||
      !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) || text[13] != ':' ||
      !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  // Second 60 is rejected here, unlike in HTTP dates.
  if (!validDate(year, month, day) || hour > 23 || minute > 59 || second > 59) return std::nullopt;

  std::size_t at = 19;
  std::int32_t nanos = 0;
  if (text[at] == '.') {
    std::size_t start = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    std::size_t count = at - start;
    // A dot must be followed by at least one digit.
    if (count == 0) return std::nullopt;
    // Any number of digits is a fraction; nanoseconds keep the first nine
    // and the rest is cut off, not rounded, so no digit can carry into the
    // seconds.
    for (std::size_t i = 0; i < 9; ++i) {
      // Missing digits count as zeros: ".5" gives 500000000.
      nanos = nanos * 10 + (i < count ? text[start + i] - '0' : 0);
    }
  }
  std::int32_t offset = 0;
  // Only an upper-case Z or a numeric offset "+hh:mm" or "-hh:mm" is accepted; anything else
  // fails.
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int offsetHours = 0, offsetMinutes = 0;
    // The at + 3 test guards text[at + 3]; digits checks its own bounds.
    if (!digits(text, at + 1, 2, offsetHours) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !digits(text, at + 4, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
      return std::nullopt;
    }
    offset = (offsetHours * 3600 + offsetMinutes * 60) * (text[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    return std::nullopt;
  }
  // Anything after the offset fails the parse.
  if (at != text.size()) return std::nullopt;

  std::int64_t days = daysFromCivil({year, month, day});
  std::int64_t local = days * 86400 + hour * 3600 + minute * 60 + second;
  // Subtracting the offset gives UTC: 2026-10-24T14:32:00+10:00 stores the seconds of 04:32 UTC
  // with offset 36000.
  return Timestamp{local - offset, nanos, offset};
}

CivilTime civilTime(const Timestamp& t) {
  std::int64_t local = t.seconds + t.offsetSeconds;
  // Floor division, so a local time before the epoch lands on the previous day with a non-negative
  // secondsOfDay.
  std::int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  std::int64_t secondsOfDay = local - days * 86400;
  CivilTime c;
  c.date = civilFromDays(days);
  c.hour = static_cast<int>(secondsOfDay / 3600);
  c.minute = static_cast<int>(secondsOfDay / 60 % 60);
  c.second = static_cast<int>(secondsOfDay % 60);
  // 1970-01-01 was a Thursday (4).
  c.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);
  return c;
}

std::string formatRfc3339(const Timestamp& t) { return formatWithFraction(t, false); }
std::string formatRfc3339Nano(const Timestamp& t) { return formatWithFraction(t, true); }

std::optional<CivilDate> parseDate(std::string_view text) {
  int year = 0, month = 0, day = 0;
  // Exactly ten characters, with month and day checked against the calendar, leap years included.
  if (text.size() != 10 || !digits(text, 0, 4, year) || text[4] != '-' || !digits(text, 5, 2, month) ||
      text[7] != '-' || !digits(text, 8, 2, day) || !validDate(year, month, day)) {
    return std::nullopt;
  }
  return CivilDate{year, month, day};
}

std::string formatDate(const CivilDate& date) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d", static_cast<long long>(date.year), date.month, date.day);
  return buffer;
}

Timestamp nowUtc() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  // Floors the nanoseconds into seconds so nanos stays from 0 to 999999999 before the epoch too;
  // offset 0 formats as Z.
  std::int64_t seconds = nanos >= 0 ? nanos / 1000000000 : (nanos - 999999999) / 1000000000;
  return {seconds, static_cast<std::int32_t>(nanos - seconds * 1000000000), 0};
}

std::string nowUtcSeconds() {
  Timestamp now = nowUtc();
  now.nanos = 0;
  return formatRfc3339(now);
}

}  // namespace lumakor
