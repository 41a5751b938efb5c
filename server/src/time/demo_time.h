#pragma once

// The demo's fixed world: the day its data covers, its time zone and the
// moment the dashboard shows as "now". The seed, the reports, the dashboard
// and the scenario templates all read them from here.

#include <cstdint>
#include <string_view>

namespace lumakor {

// The day of the demo data: the day the dashboard reports on and the default
// of the reports' `date` parameter.
inline constexpr std::string_view kDemoDay = "2026-10-24";

// The demo time zone: a fixed offset of 10 hours east of UTC named
// "Asia/Vladivostok", with no daylight-saving rules.
inline constexpr std::int32_t kDemoOffsetSeconds = 36000;
inline constexpr std::string_view kDemoOffset = "+10:00";
inline constexpr std::string_view kDemoZoneName = "Asia/Vladivostok";

// The dashboard's clock: the demo is always seen at this moment.
inline constexpr std::string_view kDemoClock = "2026-10-24T14:32:00+10:00";

}  // namespace lumakor
