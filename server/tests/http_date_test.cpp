/*
 * Checks that formatHttpDate writes epoch seconds as GMT text, and that parseHttpDate reads all
 * three forms to the same seconds while returning nullopt for text it refuses.
 */
#include "time/http_date.h"

#include <gtest/gtest.h>

namespace lumakor {
namespace {

TEST(HttpDate, FormatsAndReadsTheThreeForms) {
  EXPECT_EQ(formatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(formatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(formatHttpDate(1792816320), "Sat, 24 Oct 2026 04:32:00 GMT");
  struct Case {
    const char* text;
    std::optional<std::int64_t> seconds;
  };
  // Refused here: an impossible day, a zone other than GMT, a one-digit day, hour 24, a trailing
  // space and empty text.
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},     {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},          {"Thu, 29 Feb 2024 00:00:00 GMT", 1709164800},
      {"Thu, 30 Feb 2024 00:00:00 GMT", std::nullopt},  {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},   {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 GMT ", std::nullopt}, {"", std::nullopt},
  };
  // Each failure names its text.
  for (const auto& c : cases) EXPECT_EQ(parseHttpDate(c.text), c.seconds) << c.text;
}

}  // namespace
}  // namespace lumakor
