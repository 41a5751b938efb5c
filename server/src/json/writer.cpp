#include "json/writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumakor::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Plain text up to this length is quoted in a buffer on the stack.
constexpr std::size_t kShortText = 64;

// utf8SequenceLength returns the length of the well-formed UTF-8 sequence at
// the start of `s`, or 0 when the first byte does not start one.
std::size_t utf8SequenceLength(const unsigned char* s, std::size_t available) {
  unsigned char c = s[0];
  auto continuation = [&](std::size_t i, unsigned char low, unsigned char high) {
    return i < available && s[i] >= low && s[i] <= high;
  };
  if (c >= 0xC2 && c <= 0xDF) return continuation(1, 0x80, 0xBF) ? 2 : 0;
  if (c == 0xE0) return continuation(1, 0xA0, 0xBF) && continuation(2, 0x80, 0xBF) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
    return continuation(1, 0x80, 0xBF) && continuation(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (c == 0xED) return continuation(1, 0x80, 0x9F) && continuation(2, 0x80, 0xBF) ? 3 : 0;
  if (c == 0xF0) {
    return continuation(1, 0x90, 0xBF) && continuation(2, 0x80, 0xBF) && continuation(3, 0x80, 0xBF) ? 4 : 0;
  }
  if (c >= 0xF1 && c <= 0xF3) {
    return continuation(1, 0x80, 0xBF) && continuation(2, 0x80, 0xBF) && continuation(3, 0x80, 0xBF) ? 4 : 0;
  }
  if (c == 0xF4) {
    return continuation(1, 0x80, 0x8F) && continuation(2, 0x80, 0xBF) && continuation(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// The string writer copies plain ASCII and well-formed two-byte sequences
// (Cyrillic, the middle dot), the common text here, in runs. It looks closely
// only at control characters, the quote and the backslash, the three
// HTML-sensitive characters, and the other non-ASCII bytes, which may start
// U+2028/U+2029, a longer sequence, or be invalid UTF-8. plainUntil finds the
// next such byte.
#if defined(__SSE2__)

constexpr std::size_t kChunk = 16;

// unplainBytes marks, one bit per byte of a chunk, the bytes that cannot be
// copied as they are: control characters, the five special characters, and
// non-ASCII bytes that are not part of a two-byte sequence complete within
// the chunk.
unsigned unplainBytes(__m128i v) {
  auto splat = [](int byte) { return _mm_set1_epi8(static_cast<char>(byte)); };
  // Signed compares: bytes from 0x80 up are negative.
  unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
  __m128i special = _mm_or_si128(_mm_cmpeq_epi8(v, splat('"')), _mm_cmpeq_epi8(v, splat('\\')));
  special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(v, splat('<')), _mm_cmpeq_epi8(v, splat('>'))));
  special = _mm_or_si128(special, _mm_cmpeq_epi8(v, splat('&')));
  special = _mm_or_si128(special, _mm_cmplt_epi8(v, splat(0x20)));  // also every byte from 0x80 up
  unsigned flagged = static_cast<unsigned>(_mm_movemask_epi8(special));
  if (flagged == 0) return 0;
  // Leading bytes 0xC2 to 0xDF, continuation bytes 0x80 to 0xBF.
  unsigned lead = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, splat(0xC1)), _mm_cmplt_epi8(v, splat(0xE0)))));
  unsigned continuation = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, splat(0xC0))));
  unsigned pairedLead = lead & (continuation >> 1);
  unsigned paired = pairedLead | (pairedLead << 1);
  return (flagged & ~high) | (high & ~paired);
}

// plainUntil returns the position of the first byte from `i` on that needs a
// closer look, or `n`: everything before it is plain ASCII or well-formed
// two-byte sequences. It tests sixteen bytes at a time; the last few are
// tested from a copy padded with zero bytes, which count as control
// characters and so end the plain text where the string ends.
std::size_t plainUntil(const unsigned char* s, std::size_t i, std::size_t n) {
  while (i < n) {
    __m128i v;
    if (i + kChunk <= n) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    } else {
      alignas(kChunk) unsigned char tail[kChunk] = {};
      std::memcpy(tail, s + i, n - i);
      v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
    }
    unsigned unplain = unplainBytes(v);
    if (unplain == 0) {
      i += kChunk;
      continue;
    }
    auto skip = static_cast<std::size_t>(__builtin_ctz(unplain));
    // A byte that is unplain only because its sequence runs past the chunk
    // is tested again as the start of the next one.
    if (skip == 0) return i;
    i += skip;
  }
  return n;
}

#else

// Bytes that the eight-byte test below flags: all but plain ASCII.
constexpr std::array<bool, 256> kNeedsAttention = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  for (int c = 0x80; c < 0x100; ++c) table[c] = true;
  table['"'] = table['\\'] = table['<'] = table['>'] = table['&'] = true;
  return table;
}();

// twoByteSequence is true for a well-formed two-byte UTF-8 sequence at `i`.
bool twoByteSequence(const unsigned char* s, std::size_t i, std::size_t n) {
  return s[i] >= 0xC2 && s[i] <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80;
}

// plainUntil returns the position of the first byte from `i` on that needs a
// closer look, or `n`: everything before it is plain ASCII or well-formed
// two-byte sequences. Runs of ASCII are tested eight bytes at a time.
std::size_t plainUntil(const unsigned char* s, std::size_t i, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  // hasByte: some byte of `w` equals `b` (no false positives once bytes
  // >= 0x80 are flagged on their own, as below).
  auto hasByte = [](std::uint64_t w, unsigned char b) {
    std::uint64_t x = w ^ (kOnes * b);
    return (x - kOnes) & ~x & kHigh;
  };
  while (i < n) {
    if (twoByteSequence(s, i, n)) {
      i += 2;
      continue;
    }
    if (kNeedsAttention[s[i]]) return i;
    for (++i; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s + i, 8);
      // Bytes below 0x20 or from 0x80 up, and the five special characters.
      std::uint64_t flagged = ((w - kOnes * 0x20) | w) & kHigh;
      flagged |= hasByte(w, '"') | hasByte(w, '\\') | hasByte(w, '<') | hasByte(w, '>') | hasByte(w, '&');
      if (flagged != 0) break;
    }
    while (i < n && !kNeedsAttention[s[i]]) ++i;
  }
  return n;
}

#endif

}  // namespace

void appendString(std::string& out, std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = plainUntil(s, 0, n);
  if (i == n && n <= kShortText) {
    // Most strings are short and plain: quotes and text go out in one piece.
    char quoted[kShortText + 2];
    quoted[0] = '"';
    std::memcpy(quoted + 1, text.data(), n);
    quoted[n + 1] = '"';
    out.append(quoted, n + 2);
    return;
  }
  out.reserve(out.size() + n + 2);
  out += '"';
  std::size_t runStart = 0;
  for (; i < n; i = plainUntil(s, i, n)) {
    unsigned char c = s[i];
    if (c >= 0x80) {
      std::size_t length = utf8SequenceLength(s + i, n - i);
      bool lineSeparator = length == 3 && c == 0xE2 && s[i + 1] == 0x80 && (s[i + 2] == 0xA8 || s[i + 2] == 0xA9);
      if (length != 0 && !lineSeparator) {
        i += length;
        continue;
      }
      out.append(text.data() + runStart, i - runStart);
      if (lineSeparator) {
        out += s[i + 2] == 0xA8 ? "\\u2028" : "\\u2029";
        i += 3;
      } else {
        out += "\\ufffd";  // one replacement character per byte that starts no valid sequence
        i += 1;
      }
      runStart = i;
      continue;
    }
    out.append(text.data() + runStart, i - runStart);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:  // other control characters and <, >, &
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    ++i;
    runStart = i;
  }
  out.append(text.data() + runStart, n - runStart);
  out += '"';
}

void appendInteger(std::string& out, std::int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void appendDouble(std::string& out, double value) {
  if (!std::isfinite(value)) {
    // JSON has no such numbers and no validated value can hold one; write
    // something that still reads as JSON rather than a broken document.
    out += "null";
    return;
  }
  // The shortest round-trip digits come from the scientific form, e.g.
  // "-1.2345e+02"; the layout is chosen here.
  char buffer[40];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  std::size_t e = sci.find('e');
  char digitText[24];  // at most 17 significant digits
  std::size_t digitCount = 0;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digitText[digitCount++] = c;
  }
  const std::string_view digits(digitText, digitCount);
  std::string_view exponentText = sci.substr(e + 1);
  if (exponentText.front() == '+') exponentText.remove_prefix(1);  // from_chars reads no plus sign
  int exponent = 0;
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

  if (negative) out += '-';
  double magnitude = std::fabs(value);
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    int absExponent = std::abs(exponent);
    // Positive exponents keep two digits (1e+21); negative ones drop the
    // leading zero (1e-7, not 1e-07).
    if (absExponent < 10 && exponent > 0) out += '0';
    appendInteger(out, absExponent);
    return;
  }
  if (magnitude == 0) {
    out += '0';
    return;
  }
  int pointPosition = exponent + 1;  // digits before the decimal point
  if (pointPosition <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-pointPosition), '0');
    out += digits;
  } else if (static_cast<std::size_t>(pointPosition) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(pointPosition) - digits.size(), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(pointPosition));
    out += '.';
    out.append(digits, static_cast<std::size_t>(pointPosition));
  }
}

}  // namespace lumakor::json
