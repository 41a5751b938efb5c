#pragma once

// IANA time zones for scenario schedules, served from the database compiled
// into the program (scenario/embedded_zones.h): the host's zone files, TZ and
// TZDIR play no part.

#include <optional>
#include <string_view>

#include "time/rfc3339.h"

namespace lumakor {

// knownTimeZone is true when `name` is a zone or link name of the embedded
// database, in its exact letter case ("UTC", "Asia/Vladivostok"). Everything
// else is refused, including "Local", "" and fixed-offset spellings.
bool knownTimeZone(std::string_view name);

// civilTimeInZone reads the instant `at` on the wall clock of the named zone,
// daylight-saving time included; nullopt when the zone is unknown.
std::optional<CivilTime> civilTimeInZone(const Timestamp& at, std::string_view zone);

}  // namespace lumakor
