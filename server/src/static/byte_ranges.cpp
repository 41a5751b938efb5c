/*
 * Turns a Range header into a RangeRequest: it checks the unit, splits the set on commas, reads
 * each spec as a suffix ("-N") or a start-end pair, clips it to the file and adds up the lengths.
 * A malformed spec ends parsing at once as unsatisfiable.
 */
#include "static/byte_ranges.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "http/message.h"
#include "text/text.h"

namespace lumakor::web {

namespace {

std::optional<std::uint64_t> parseNumber(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Stops before the next digit could overflow; the bound is conservative, so values near the
    // top of uint64 are refused too.
    if (value > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

RangeRequest parseRange(std::string_view header, std::uint64_t size) {
  using Kind = RangeRequest::Kind;
  RangeRequest request;
  if (header.empty()) return request;
  std::size_t equals = header.find('=');
  // A range unit this server does not know is ignored, as HTTP asks.
  if (equals == std::string_view::npos || !http::equalsIgnoreCase(text::trimSpace(header.substr(0, equals)), "bytes"))
    return request;

  RangeRequest unsatisfiable{Kind::unsatisfiable, {}};
  std::string_view set = header.substr(equals + 1);
  std::uint64_t total = 0;
  bool any = false;
  while (true) {
    std::size_t comma = set.find(',');
    std::string_view spec = text::trimSpace(set.substr(0, comma));
    // Empty items between commas, as in "0-1,,5-6", are skipped.
    if (!spec.empty()) {
      any = true;
      std::size_t dash = spec.find('-');
      if (dash == std::string_view::npos) return unsatisfiable;
      std::string_view first = spec.substr(0, dash);
      std::string_view last = spec.substr(dash + 1);
      std::optional<ByteRange> range;
      if (first.empty()) {
        auto suffix = parseNumber(last);
        if (!suffix) return unsatisfiable;
        // A suffix of 50 on a 200-byte file gives start 150 and length 50; a suffix of 0, or an
        // empty file, yields no range.
        if (*suffix > 0 && size > 0) {
          std::uint64_t length = std::min(*suffix, size);
          range = ByteRange{size - length, length};
        }
      } else {
        auto start = parseNumber(first);
        std::optional<std::uint64_t> end = last.empty() ? start : parseNumber(last);
        if (!start || !end || *end < *start) return unsatisfiable;
        // "100-" on a 200-byte file reads bytes 100 to 199, length 100.
        std::uint64_t lastByte = last.empty() ? size - 1 : std::min(*end, size - 1);
        if (*start < size) range = ByteRange{*start, lastByte - *start + 1};
      }
      if (range) {
        total += range->length;
        request.ranges.push_back(*range);
      }
    }
    if (comma == std::string_view::npos) break;
    set.remove_prefix(comma + 1);
  }
  // A set with only empty specs, or with none overlapping the file, makes the whole header
  // unsatisfiable.
  if (!any || request.ranges.empty()) return unsatisfiable;
  if (total > size) return RangeRequest{};
  request.kind = Kind::ranges;
  return request;
}

}  // namespace lumakor::web
