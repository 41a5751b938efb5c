#pragma once

// The IANA time zone database as compiled into the program. The table is
// generated at build time by tools/tzembed.cpp from the host's tzdata, so at
// run time nothing is read from the host's zone files.

#include <span>
#include <string_view>

namespace lumakor::tzdata {

// EmbeddedZone is one zone or link name with its compiled zone file (TZif).
struct EmbeddedZone {
  std::string_view name;
  std::string_view tzif;
};

// embeddedZones lists every zone and link name, sorted in byte order.
std::span<const EmbeddedZone> embeddedZones();

// embeddedZonesVersion is the release of the embedded database, e.g. "2026f".
std::string_view embeddedZonesVersion();

}  // namespace lumakor::tzdata
