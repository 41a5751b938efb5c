#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace lumakor {

// nextCount returns `value + 1`, or nothing when the counter already holds the
// largest value it can. Stored counters (a site's camera count, a scenario's
// revision) come from the state file, which a person may have edited, so a
// change that would raise one past its limit is refused instead of wrapping.
[[nodiscard]] inline std::optional<std::int64_t> nextCount(std::int64_t value) {
  if (value == std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return value + 1;
}

}  // namespace lumakor
