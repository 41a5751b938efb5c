/*
 * Checks parseCommandLine against a table of argument lists. The table covers one or two dashes, a
 * value after '=' or in the next argument, the last repeated option winning, and parsing ending at
 * the first non-option, at -- or at a lone -. A help flag ends parsing and keeps the options read
 * so far. Unknown or malformed options fail with a message that names the option in single-dash
 * form. The usage text and the zero-padded local-time log prefix are checked as well.
 */
#include "main/options.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/log.h"

namespace lumakor {
namespace {

using Outcome = ParsedCommandLine::Outcome;

// A value is taken from the next argument even when it starts with a dash, so -data -web-dir sets
// data to -web-dir. Names are case-sensitive, so --Data=x is unknown.
TEST(Options, ReadsTheUsualSingleDashRules) {
  struct Case {
    std::vector<std::string_view> arguments;
    Outcome outcome;
    Options options;
    const char* error;
  };
  // Expected options are listed in the order data, webDir, catalog, and default-constructed fields
  // fill the rest.
  const Options defaults;
  const Case cases[] = {
      {{}, Outcome::run, defaults, ""},
      {{"-data", "x.json"}, Outcome::run, {"x.json", defaults.webDir, defaults.catalog}, ""},
      {{"-data=x.json", "--web-dir", "w"}, Outcome::run, {"x.json", "w", defaults.catalog}, ""},
      {{"--catalog=c.json", "-data="}, Outcome::run, {"", defaults.webDir, "c.json"}, ""},
      {{"-data", "-web-dir"}, Outcome::run, {"-web-dir", defaults.webDir, defaults.catalog}, ""},
      {{"-data", "a", "serve", "-bogus"}, Outcome::run, {"a", defaults.webDir, defaults.catalog}, ""},
      {{"--", "-bogus"}, Outcome::run, defaults, ""},
      {{"-", "-bogus"}, Outcome::run, defaults, ""},
      {{"-data", "a", "-data", "b"}, Outcome::run, {"b", defaults.webDir, defaults.catalog}, ""},
      {{"-h"}, Outcome::help, defaults, ""},
      {{"--help"}, Outcome::help, defaults, ""},
      {{"-data", "a", "-help", "-bogus"}, Outcome::help, {"a", defaults.webDir, defaults.catalog}, ""},
      {{"-bogus"}, Outcome::error, defaults, "unknown option: -bogus"},
      {{"--Data=x"}, Outcome::error, defaults, "unknown option: -Data"},
      {{"-data"}, Outcome::error, defaults, "option needs a value: -data"},
      {{"---data", "x"}, Outcome::error, defaults, "bad option syntax: ---data"},
      {{"-=x"}, Outcome::error, defaults, "bad option syntax: -=x"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (auto argument : c.arguments) label += std::string(argument) + " ";
    ParsedCommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.outcome, c.outcome) << label;
    EXPECT_EQ(parsed.error, c.error) << label;
    // Options are compared only for a run outcome. The help cases list them but do not check them.
    if (c.outcome != Outcome::run) continue;
    EXPECT_EQ(parsed.options.data, c.options.data) << label;
    EXPECT_EQ(parsed.options.webDir, c.options.webDir) << label;
    EXPECT_EQ(parsed.options.catalog, c.options.catalog) << label;
  }
}

TEST(Options, UsageListsEveryOptionAlphabeticallyWithItsDefault) {
  EXPECT_EQ(usageText(),
            "Usage of lumakor-demo:\n"
            "  -catalog string\n"
            "    \tRead-only reference device catalog (default \"../data/camera-catalog/catalog.json\")\n"
            "  -data string\n"
            "    \tLocal demo repository path (default \"data/demo-state.json\")\n"
            "  -web-dir string\n"
            "    \tBuilt web interface directory; missing directory leaves API available (default \"../web/dist\")\n");
}

// The POSIX zone <+10>-10 is ten hours east of UTC. The second before a UTC midnight becomes
// 09:59:59 on the following local day, which shows both the offset and the day rollover with zero
// padding.
TEST(Log, PrefixIsTheZeroPaddedLocalTime) {
  // The value is copied because setenv may replace the string the pointer refers to.
  const char* saved = std::getenv("TZ");
  std::string restore = saved ? saved : "";
  ::setenv("TZ", "<+10>-10", 1);
  ::tzset();
  EXPECT_EQ(logPrefix(1792816320), "2026/10/24 14:32:00 ");
  EXPECT_EQ(logPrefix(1767225599), "2026/01/01 09:59:59 ");
  // Restoring or removing TZ, then calling tzset again, keeps later tests in the same process on
  // the original zone.
  if (saved) {
    ::setenv("TZ", restore.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
}  // namespace lumakor
