/*
 * Tests parsing and formatting of RFC 3339 timestamps and of plain dates. parseRfc3339 accepts
 * only an upper-case T and Z, a colon in the offset, in-range fields and no trailing text.
 * formatRfc3339Nano writes the value back with the shortest fraction and with Z for a zero offset.
 * Further tests cover cutting long fractions, converting between offsets and strict dates.
 */
#include "time/rfc3339.h"

#include <gtest/gtest.h>

#include <string>

#include "time/demo_time.h"

namespace lumakor {
namespace {

TEST(Rfc3339, ParsesStrictlyAndFormatsBack) {
  struct Case {
    const char* text;
    bool valid;
    const char* nano;  // formatRfc3339Nano of the parsed value
  };
  // A fraction of .500 formats as .5 because trailing zeros are dropped, and +00:00 formats as Z.
  // An hour of 24, a minute or second of 60 and an offset hour of 24 are refused. February 29 is
  // accepted only in a leap year.
  const Case cases[] = {
      {"2026-10-24T14:29:00+10:00", true, "2026-10-24T14:29:00+10:00"},
      {"2026-10-24T09:15:00.500+10:00", true, "2026-10-24T09:15:00.5+10:00"},
      {"2026-10-24T09:15:00.123456789Z", true, "2026-10-24T09:15:00.123456789Z"},
      {"2026-10-24T09:15:00+00:00", true, "2026-10-24T09:15:00Z"},
      {"2026-10-24T09:15:00-03:30", true, "2026-10-24T09:15:00-03:30"},
      {"2024-02-29T00:00:00Z", true, "2024-02-29T00:00:00Z"},
      {"2026-10-24T09:15:00.1234567891Z", true, "2026-10-24T09:15:00.123456789Z"},
      {"2026-10-24T09:15:00.Z", false, ""},
      {"2026-10-24t09:15:00Z", false, ""},
      {"2026-10-24T09:15:00z", false, ""},
      {"2026-10-24T09:15:00", false, ""},
      {"2026-10-24 09:15:00Z", false, ""},
      {"2026-02-29T00:00:00Z", false, ""},
      {"2026-10-24T24:00:00Z", false, ""},
      {"2026-10-24T23:60:00Z", false, ""},
      {"2026-10-24T23:59:60Z", false, ""},
      {"2026-1-24T23:59:00Z", false, ""},
      {"2026-10-24T23:59:00+1000", false, ""},
      {"2026-10-24T23:59:00+24:00", false, ""},
      {"2026-10-24T23:59:00+10:00 ", false, ""},
  };
  for (const auto& c : cases) {
    auto t = parseRfc3339(c.text);
    // ASSERT ends the test at the first unexpected result, so *t is read only when parsing
    // succeeded.
    ASSERT_EQ(t.has_value(), c.valid) << c.text;
    if (t) {
      EXPECT_EQ(formatRfc3339Nano(*t), c.nano);
    }
  }
}

// A fraction may have any number of digits: the first nine are the
// nanoseconds, the rest are cut off, never rounded into the next second.
TEST(Rfc3339, KeepsNanosecondsOfLongerFractions) {
  struct Case {
    std::string text;
    std::int32_t nanos;
    const char* nano;  // formatRfc3339Nano of the parsed value
  };
  const Case cases[] = {
      {"2026-10-24T09:15:00.1234567891+10:00", 123456789, "2026-10-24T09:15:00.123456789+10:00"},
      {"2026-10-24T09:15:00.12345678912345678901234567890Z", 123456789, "2026-10-24T09:15:00.123456789Z"},
      {"2026-10-24T23:59:59.9999999999999-03:30", 999999999, "2026-10-24T23:59:59.999999999-03:30"},
      {"2026-10-24T09:15:00.0000000009Z", 0, "2026-10-24T09:15:00Z"},
      {"2026-10-24T09:15:00.5000000000Z", 500000000, "2026-10-24T09:15:00.5Z"},
      {"2026-10-24T09:15:00." + std::string(5000, '7') + "Z", 777777777, "2026-10-24T09:15:00.777777777Z"},
  };
  for (const auto& c : cases) {
    auto t = parseRfc3339(c.text);
    ASSERT_TRUE(t.has_value()) << c.text;
    EXPECT_EQ(t->nanos, c.nanos) << c.text;
    EXPECT_EQ(formatRfc3339Nano(*t), c.nano);
  }
  // Long fractions still need a full offset and nothing after it, so the digit loop must stop at
  // the first non-digit. A missing offset, a stray letter, an hour-only offset or a trailing space
  // is each refused.
  for (const char* bad : {"2026-10-24T09:15:00.1234567891", "2026-10-24T09:15:00.1234567891x+10:00",
                          "2026-10-24T09:15:00.1234567891+10", "2026-10-24T09:15:00.12345678910Z "}) {
    EXPECT_FALSE(parseRfc3339(bad)) << bad;
  }
}

// 20:30 at Z moved by the +10:00 demo offset is 06:30 of the next day. compareInstants compares
// instants rather than local text, so a value one nanosecond later, written at +10:00, is greater.
TEST(Rfc3339, ConvertsBetweenOffsets) {
  auto t = parseRfc3339("2026-10-23T20:30:00Z");
  ASSERT_TRUE(t);
  Timestamp local = t->inOffset(kDemoOffsetSeconds);
  EXPECT_EQ(formatRfc3339(local), "2026-10-24T06:30:00+10:00");
  CivilTime c = civilTime(local);
  EXPECT_EQ(c.hour, 6);
  EXPECT_EQ(c.weekday, 6);  // a Saturday
  EXPECT_EQ(formatDate(c.date), "2026-10-24");
  EXPECT_LT(compareInstants(*t, *parseRfc3339("2026-10-24T06:30:00.000000001+10:00")), 0);
}

// parseDate refuses any text that would not format back identically: signs, missing zero padding,
// times, empty text and the compact form. Year 0001 is accepted.
TEST(Rfc3339, DatesMustWriteBackIdentically) {
  for (const char* good : {"2026-10-24", "2024-02-29", "0001-01-01"}) EXPECT_TRUE(parseDate(good)) << good;
  for (const char* bad : {"2026-02-30", "2026-1-05", "+2026-01-05", "2026-10-24T00:00:00Z", "", "20261024"}) {
    EXPECT_FALSE(parseDate(bad)) << bad;
  }
}

}  // namespace
}  // namespace lumakor
