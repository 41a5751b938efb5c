#pragma once

// Dates in HTTP header fields (Date, Last-Modified, If-Modified-Since, ...):
// "Sun, 06 Nov 1994 08:49:37 GMT", always in UTC, whole seconds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumakor {

// formatHttpDate writes `unixSeconds` in the preferred HTTP date form.
std::string formatHttpDate(std::int64_t unixSeconds);

// parseHttpDate reads an HTTP date in any of the three forms that HTTP/1.1
// recipients must accept: the preferred "Sun, 06 Nov 1994 08:49:37 GMT", the
// obsolete "Sunday, 06-Nov-94 08:49:37 GMT" and the C library's
// "Sun Nov  6 08:49:37 1994". It returns nothing for anything else.
std::optional<std::int64_t> parseHttpDate(std::string_view text);

}  // namespace lumakor
