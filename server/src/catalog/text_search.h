#pragma once

// TextSearch finds a query's text in the catalog's search keys in time
// linear in the text searched, whatever the two hold: a key of 40 MiB of
// one letter and a query of that letter repeated with another at its end
// cost one pass over the key, not one pass per letter of the query.
//
// It is the two-way algorithm (Crochemore and Perrin): the query is split
// at a critical point, its right part compared left to right and its left
// part after it, and each mismatch moves the window by an amount that never
// skips an occurrence, so no byte of the text is compared more than twice.
// In front of it, while it pays, the window jumps with memchr to the next
// place where the query's rarest byte (by the counts of the text searched)
// lies where the query has it; and every window first looks at how it ends:
// where its last byte (its last eight bytes, for a query of sixteen or more)
// occurs nowhere near the end of the query, it moves on by up to the
// query's length at once (Horspool's rule).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumakor {

// ByteCounts holds how often each byte value occurs in a text.
using ByteCounts = std::array<std::uint64_t, 256>;

// countBytes counts the bytes of `text`.
ByteCounts countBytes(std::string_view text);

class TextSearch {
 public:
  // `counts` are those of the texts to be searched, so the rarest byte of
  // `needle` in them leads the search.
  TextSearch(std::string_view needle, const ByteCounts& counts);

  // find returns the position of the first occurrence of the needle in
  // `text` at or after `from`, or std::string_view::npos. An empty needle
  // occurs at `from`.
  [[nodiscard]] std::size_t find(std::string_view text, std::size_t from = 0) const;

 private:
  std::string needle_;
  // The critical point: the right part is needle_[critical_, size), the
  // left part needle_[0, critical_).
  std::size_t critical_ = 0;
  // How far the window moves after a whole right part: the needle's period
  // when it is periodic (its left part then repeats within the right part).
  std::size_t period_ = 1;
  bool periodic_ = false;
  // The byte memchr looks for, and where it lies in the needle.
  std::size_t rareAt_ = 0;
  // How far the window may move by the last `gram_` bytes it covers (one,
  // or eight by their hash): as far as aligns them with the last place in
  // the needle where such bytes end, or past them when there is none. It
  // moves so only by shortestSkip_ or more. Empty for a needle of one byte.
  std::vector<std::uint32_t> skip_;
  std::size_t gram_ = 1;
  std::size_t shortestSkip_ = 2;

  // skipIndex is the entry of skip_ for the bytes that end at `end`.
  [[nodiscard]] std::size_t skipIndex(const unsigned char* end) const;
};

}  // namespace lumakor
