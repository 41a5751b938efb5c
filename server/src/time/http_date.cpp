/*
 * Formats and parses the date strings of HTTP header fields. Formatting splits Unix seconds into
 * whole days and seconds of the day and takes the calendar date from civilFromDays. Parsing tries
 * the three accepted forms in turn, each with its own Scanner, and turns the fields into seconds
 * through toSeconds, which rejects dates and times that do not exist.
 */
#include "time/http_date.h"

#include <array>
#include <cstdio>

#include "time/rfc3339.h"

namespace lumakor {

namespace {

constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::int64_t kSecondsPerDay = 86400;

// Scanner reads one date form left to right; every read fails the scan
// once something does not fit.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool literal(std::string_view expected) {
    if (text_.substr(0, expected.size()) != expected) return fail();
    text_.remove_prefix(expected.size());
    // Returning ok_ rather than true keeps the scan failed once any earlier read has failed.
    return ok_;
  }

  // digits reads exactly `count` digits; a leading space stands for a zero
  // when `spacePadded` (the day of the C library form).
  bool digits(std::size_t count, int& value, bool spacePadded = false) {
    if (text_.size() < count) return fail();
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      char c = text_[i];
      // A space in the first position adds nothing, so " 6" reads as 6.
      if (spacePadded && i == 0 && c == ' ') continue;
      if (c < '0' || c > '9') return fail();
      value = value * 10 + (c - '0');
    }
    text_.remove_prefix(count);
    return ok_;
  }

  // name reads one of `names` and gives its index.
  template <std::size_t N>
  bool name(const std::array<std::string_view, N>& names, int& index) {
    for (std::size_t i = 0; i < N; ++i) {
      // The first name that prefixes the rest wins; within each array no name begins another.
      if (text_.substr(0, names[i].size()) == names[i]) {
        text_.remove_prefix(names[i].size());
        index = static_cast<int>(i);
        return ok_;
      }
    }
    return fail();
  }

  bool clock(int& hour, int& minute, int& second) {
    return digits(2, hour) && literal(":") && digits(2, minute) && literal(":") && digits(2, second);
  }

  [[nodiscard]] bool finished() const { return ok_ && text_.empty(); }

 private:
  bool fail() {
    ok_ = false;
    return false;
  }
  std::string_view text_;
  bool ok_ = true;
};

std::optional<std::int64_t> toSeconds(int year, int monthIndex, int day, int hour, int minute, int second) {
  CivilDate date{year, monthIndex + 1, day};
  std::int64_t days = daysFromCivil(date);
  // A day that does not exist in its month does not come back the same.
  CivilDate back = civilFromDays(days);
  // Day 31 of February, for example, lands in March and so does not match; day 0 is rejected
  // outright.
  if (day < 1 || back.year != date.year || back.month != date.month || back.day != date.day) return std::nullopt;
  // Second 60 is let through, as a leap second.
  if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
  // For "Sun, 06 Nov 1994 08:49:37 GMT" the day is 9075, so 9075 * 86400 + 28800 + 2940 + 37 =
  // 784111777.
  return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

}  // namespace

std::string formatHttpDate(std::int64_t unixSeconds) {
  // Division truncates toward zero, so a negative remainder is moved up and the day down: -1
  // becomes day -1 at second 86399, 1969-12-31 23:59:59.
  std::int64_t days = unixSeconds / kSecondsPerDay;
  std::int64_t rest = unixSeconds % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  CivilDate date = civilFromDays(days);
  // For day -1, (-1 + 11) % 7 = 3 picks Wed from kDays; the +11 keeps negative remainders from
  // indexing below zero.
  int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  char out[40];
  std::snprintf(out, sizeof out, "%s, %02d %s %04lld %02d:%02d:%02d GMT", kDays[weekday].data(), date.day,
                kMonths[date.month - 1].data(), static_cast<long long>(date.year), static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return out;
}

std::optional<std::int64_t> parseHttpDate(std::string_view text) {
  int weekday = 0, day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  {
    // A failed Scanner stays failed and has consumed text, so each form starts a fresh one on the
    // whole input.
    Scanner s(text);
    if (s.name(kDays, weekday) && s.literal(", ") && s.digits(2, day) && s.literal(" ") && s.name(kMonths, month) &&
        s.literal(" ") && s.digits(4, year) && s.literal(" ") && s.clock(hour, minute, second) && s.literal(" GMT") &&
        s.finished()) {
      // The weekday name must be present, but only the date and clock decide the result.
      return toSeconds(year, month, day, hour, minute, second);
    }
  }
  {
    Scanner s(text);
    if (s.name(kLongDays, weekday) && s.literal(", ") && s.digits(2, day) && s.literal("-") && s.name(kMonths, month) &&
        s.literal("-") && s.digits(2, year) && s.literal(" ") && s.clock(hour, minute, second) && s.literal(" GMT") &&
        s.finished()) {
      // Two-digit years: the obsolete form only ever carried the twentieth
      // and twenty-first centuries; read 70-99 as 19xx.
      return toSeconds(year < 70 ? 2000 + year : 1900 + year, month, day, hour, minute, second);
    }
  }
  {
    Scanner s(text);
    if (s.name(kDays, weekday) && s.literal(" ") && s.name(kMonths, month) && s.literal(" ") &&
        s.digits(2, day, true) && s.literal(" ") && s.clock(hour, minute, second) && s.literal(" ") &&
        s.digits(4, year) && s.finished()) {
      // The C library form puts the year last and pads a one-digit day with a space.
      return toSeconds(year, month, day, hour, minute, second);
    }
  }
  return std::nullopt;
}

}  // namespace lumakor
