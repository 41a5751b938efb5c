#pragma once

// The log: lines on standard error, each starting with the local date and
// time. Requests are not logged.

#include <ctime>
#include <string>
#include <string_view>

namespace lumakor {

// logPrefix is the start of a log line written at `when`: the local date and
// time as "2026/10/24 14:32:00 ".
std::string logPrefix(std::time_t when);

// logLine writes one line to standard error, prefixed with the current time,
// in a single write so that lines from different threads never interleave.
void logLine(std::string_view text);

}  // namespace lumakor
