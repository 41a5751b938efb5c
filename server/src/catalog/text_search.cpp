#include "catalog/text_search.h"

#include <algorithm>
#include <cstring>

namespace lumakor {

namespace {

// The prefilter jumps to candidates with one memchr each. Every this many
// candidates, it stops when they came closer than kMinPrefilterSkip bytes
// apart on average: the steps without it then cost less.
constexpr std::size_t kPrefilterTrial = 32;
constexpr std::size_t kMinPrefilterSkip = 8;

// A window moves by its last byte when the needle is shorter than
// kMinGramNeedle, and otherwise by the hash of its last kGram bytes, into
// one of 2^kGramHashBits shifts. Eight bytes tell apart what one cannot in
// a text of few letters.
constexpr std::size_t kGram = 8;
constexpr int kGramHashBits = 12;
constexpr std::size_t kMinGramNeedle = 2 * kGram;

std::size_t gramHash(const unsigned char* at) {
  std::uint64_t gram = 0;
  std::memcpy(&gram, at, kGram);
  return static_cast<std::size_t>((gram * 0x9E3779B97F4A7C15ULL) >> (64 - kGramHashBits));
}

// MaximalSuffix is the lexicographically greatest suffix of a text under one
// byte order: where it starts, and its period.
struct MaximalSuffix {
  std::size_t start = 0;
  std::size_t period = 1;
};

// maximalSuffix finds the greatest suffix of `x` under the order of bytes
// (`reversed` false) or its reverse, in linear time.
MaximalSuffix maximalSuffix(std::string_view x, bool reversed) {
  const auto* s = reinterpret_cast<const unsigned char*>(x.data());
  const std::size_t m = x.size();
  std::size_t candidate = 0;  // start of the greatest suffix so far
  std::size_t j = 1;          // start of the suffix compared with it
  std::size_t k = 0;          // bytes of the two that agreed
  std::size_t period = 1;
  while (j + k < m) {
    const unsigned char a = s[j + k];
    const unsigned char b = s[candidate + k];
    if (a == b) {
      if (k + 1 == period) {
        j += period;
        k = 0;
      } else {
        ++k;
      }
    } else if ((a < b) != reversed) {
      j += k + 1;
      k = 0;
      period = j - candidate;
    } else {
      candidate = j;
      j = candidate + 1;
      k = 0;
      period = 1;
    }
  }
  return {candidate, period};
}

// mismatch returns where `a` and `b` first differ within `n` bytes, or n. It
// compares eight bytes at a time, so that a mismatch soon after the start,
// the common case, costs no mispredicted branch per byte.
std::size_t mismatch(const unsigned char* a, const unsigned char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y)
      return i + static_cast<std::size_t>(__builtin_ctzll(x ^ y)) / 8;  // little-endian: the lowest byte first
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

ByteCounts countBytes(std::string_view text) {
  ByteCounts counts{};
  for (const char c : text) ++counts[static_cast<unsigned char>(c)];
  return counts;
}

TextSearch::TextSearch(std::string_view needle, const ByteCounts& counts) : needle_(needle) {
  const std::size_t m = needle_.size();
  if (m == 0) return;
  // The critical point is the later of the two maximal suffixes; the
  // needle is periodic when its left part recurs one period on.
  const MaximalSuffix forward = maximalSuffix(needle_, false);
  const MaximalSuffix backward = maximalSuffix(needle_, true);
  const MaximalSuffix& chosen = forward.start > backward.start ? forward : backward;
  critical_ = chosen.start;
  period_ = chosen.period;
  periodic_ = critical_ + period_ <= m && std::memcmp(needle_.data(), needle_.data() + period_, critical_) == 0;
  if (!periodic_) period_ = std::max(critical_, m - critical_) + 1;

  for (std::size_t i = 1; i < m; ++i) {
    if (counts[static_cast<unsigned char>(needle_[i])] < counts[static_cast<unsigned char>(needle_[rareAt_])]) {
      rareAt_ = i;
    }
  }

  if (m < 2) return;
  // Later places overwrite earlier ones with shorter shifts, so a hash that
  // several grams share keeps the shortest: no shift passes an occurrence.
  // The needle's own last gram shifts by nothing.
  const auto* x = reinterpret_cast<const unsigned char*>(needle_.data());
  gram_ = m < kMinGramNeedle ? 1 : kGram;
  shortestSkip_ = gram_ == 1 ? 2 : kGram;
  skip_.assign(gram_ == 1 ? std::size_t{256} : std::size_t{1} << kGramHashBits,
               static_cast<std::uint32_t>(m - gram_ + 1));
  for (std::size_t k = 0; k + gram_ <= m; ++k) {
    skip_[skipIndex(x + k + gram_)] = static_cast<std::uint32_t>(m - gram_ - k);
  }
}

std::size_t TextSearch::skipIndex(const unsigned char* end) const {
  return gram_ == 1 ? end[-1] : gramHash(end - kGram);
}

std::size_t TextSearch::find(std::string_view text, std::size_t from) const {
  const std::size_t m = needle_.size();
  if (from > text.size() || text.size() - from < m) return std::string_view::npos;
  if (m == 0) return from;
  const auto* x = reinterpret_cast<const unsigned char*>(needle_.data());
  const auto* y = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t last = text.size() - m;  // the last place a window may start
  const auto rare = static_cast<unsigned char>(needle_[rareAt_]);

  std::size_t j = from;
  std::size_t known = 0;  // of a periodic needle: bytes at the window's start known to match
  bool prefilter = true;
  std::size_t candidates = 0;
  std::size_t lastCandidate = from;
  std::size_t skipped = 0;  // from one candidate to the next
  while (j <= last) {
    if (prefilter && known == 0) {
      const void* hit = std::memchr(y + j + rareAt_, rare, last - j + 1);
      if (hit == nullptr) return std::string_view::npos;
      const auto next = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - y) - rareAt_;
      skipped += next - lastCandidate;
      lastCandidate = next;
      j = next;
      if (++candidates == kPrefilterTrial) {
        prefilter = skipped >= kPrefilterTrial * kMinPrefilterSkip;
        candidates = 0;
        skipped = 0;
      }
    }
    // A long move by the window's end first; a short one is left to the
    // two-way step, which often moves further.
    if (!skip_.empty()) {
      if (const std::uint32_t shift = skip_[skipIndex(y + j + m)]; shift >= shortestSkip_) {
        j += shift;
        known = 0;
        continue;
      }
    }
    // The right part, from where nothing is known yet.
    const std::size_t start = std::max(critical_, known);
    const std::size_t i = start + mismatch(x + start, y + j + start, m - start);
    if (i < m) {
      // No occurrence starts before the mismatching byte lines up anew.
      j += i - critical_ + 1;
      known = 0;
      continue;
    }
    // The left part, except what is known.
    if (std::memcmp(x + known, y + j + known, critical_ > known ? critical_ - known : 0) == 0) return j;
    j += period_;
    known = periodic_ ? m - period_ : 0;
  }
  return std::string_view::npos;
}

}  // namespace lumakor
