/*
 * Checks that zone lookups accept only database names in their exact case, and that converting to
 * local time never reads the host's TZDIR or TZ. Every name must give the same answer from
 * knownTimeZone and civilTimeInZone. The second test points the environment elsewhere through
 * ScopedEnv and then converts instants in zones no other test loads.
 */
#include "scenario/time_zones.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace lumakor {
namespace {

TEST(TimeZones, AcceptOnlyNamesOfTheDatabaseInTheirExactCase) {
  struct Case {
    const char* name;
    bool known;
  };
  const Case cases[] = {
      {"UTC", true},
      {"Asia/Vladivostok", true},
      {"Europe/Kiev", true},  // a link
      {"Etc/GMT+10", true},
      {"Local", false},
      {"localtime", false},
      {"", false},
      {"GMT+10:00", false},
      {"Fixed/UTC+10:00:00", false},  // cctz's own fixed-offset spelling
      {"utc", false},
      {"asia/vladivostok", false},
      {"Asia/Vladivostok ", false},
      {"Mars/Olympus_Mons", false},
  };
  // Any valid instant will do, because only whether a result exists is compared.
  Timestamp noon = *parseRfc3339("2026-10-24T12:00:00Z");
  for (const auto& c : cases) {
    EXPECT_EQ(knownTimeZone(c.name), c.known) << c.name;
    EXPECT_EQ(civilTimeInZone(noon, c.name).has_value(), c.known) << c.name;
  }
}

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is saved before it is overwritten, so the destructor can tell a variable that
    // was set, even to empty, from one that was absent.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(TimeZones, NeverReadTheHostsZoneFiles) {
  // Zones not loaded by any other test, so that this is their first lookup.
  ScopedEnv tzdir("TZDIR", "/nonexistent/zoneinfo");
  ScopedEnv tz("TZ", ":Mars/Olympus_Mons");
  struct Case {
    const char* zone;
    const char* instant;
    int hour, minute, weekday;
  };
  // Lord_Howe moves half an hour between seasons, so 00:00 UTC is 11:00 in January and 10:30 in
  // July. These dates show that weekday counts from Sunday as 0.
  const Case cases[] = {
      {"Australia/Lord_Howe", "2026-01-15T00:00:00Z", 11, 0, 4},   // summer time, +11:00
      {"Australia/Lord_Howe", "2026-07-15T00:00:00Z", 10, 30, 3},  // standard time, +10:30
      {"US/Pacific", "2026-07-04T00:00:00Z", 17, 0, 5},            // a link: Friday 17:00 PDT
  };
  for (const auto& c : cases) {
    auto local = civilTimeInZone(*parseRfc3339(c.instant), c.zone);
    ASSERT_TRUE(local) << c.zone;
    EXPECT_EQ(local->hour, c.hour) << c.zone << " " << c.instant;
    EXPECT_EQ(local->minute, c.minute) << c.zone << " " << c.instant;
    EXPECT_EQ(local->weekday, c.weekday) << c.zone << " " << c.instant;
  }
}

}  // namespace
}  // namespace lumakor
