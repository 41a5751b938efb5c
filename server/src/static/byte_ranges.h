#pragma once

// The Range header of a file request: "bytes=0-99", "bytes=100-",
// "bytes=-50", several joined by commas.

#include <cstdint>
#include <string_view>
#include <vector>

namespace lumakor::web {

// ByteRange is one satisfiable range of a file, in bytes.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

// RangeRequest is what a Range header asks of a file of a given size.
struct RangeRequest {
  enum class Kind {
    whole,          // no Range header, one in another unit, or ranges covering more than the file
    ranges,         // the satisfiable ranges, in the order asked
    unsatisfiable,  // malformed, or no range overlaps the file
  };
  Kind kind = Kind::whole;
  std::vector<ByteRange> ranges;
};

// parseRange reads the Range header `header` against a file of `size` bytes.
// Ranges that start past the end are dropped; ends past it are cut to it.
// When the ranges together would send more than the whole file, the whole
// file is sent instead, so overlapping ranges cannot multiply an answer.
RangeRequest parseRange(std::string_view header, std::uint64_t size);

}  // namespace lumakor::web
