/*
 * Decodes and encodes UTF-8 one code point at a time, and builds the counting, trimming,
 * validation and case functions on that walk. Each loop advances by the length decodeUtf8 reports,
 * so a malformed byte counts as a single U+FFFD of length 1 and the walk always moves forward.
 * White space and case come from ICU character properties, with an ASCII shortcut for
 * lower-casing.
 */
#include "text/text.h"

#include <unicode/uchar.h>

#include <cmath>

namespace lumakor::text {

// The first byte is read without a bounds check, so at must be below text.size(); later bytes are
// checked by in. For example C3 A9 gives (0x03 << 6) | 0x29 = U+00E9 with length 2.
char32_t decodeUtf8(std::string_view text, std::size_t at, std::size_t& length) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const std::size_t available = text.size() - at;
  unsigned char c = s[0];
  length = 1;
  if (c < 0x80) return c;
  auto in = [&](std::size_t k, unsigned char low, unsigned char high) {
    return k < available && s[k] >= low && s[k] <= high;
  };
  constexpr char32_t kReplacement = 0xFFFD;
  // C0 and C1 could only start overlong two-byte forms, so two-byte leads begin at C2.
  if (c >= 0xC2 && c <= 0xDF) {
    if (!in(1, 0x80, 0xBF)) return kReplacement;
    length = 2;
    return (char32_t(c & 0x1F) << 6) | (s[1] & 0x3F);
  }
  if (c >= 0xE0 && c <= 0xEF) {
    // After E0 the second byte must be at least A0 to rule out overlong forms, and after ED at
    // most 9F to rule out the surrogates D800 to DFFF.
    unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
    unsigned char high = c == 0xED ? 0x9F : 0xBF;
    if (!in(1, low, high) || !in(2, 0x80, 0xBF)) return kReplacement;
    length = 3;
    return (char32_t(c & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
  }
  if (c >= 0xF0 && c <= 0xF4) {
    // F0 needs a second byte of at least 90 to rule out overlong forms, and F4 one of at most 8F
    // so nothing passes U+10FFFF.
    unsigned char low = c == 0xF0 ? 0x90 : 0x80;
    unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
    if (!in(1, low, high) || !in(2, 0x80, 0xBF) || !in(3, 0x80, 0xBF)) return kReplacement;
    length = 4;
    return (char32_t(c & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) | (char32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
  }
  return kReplacement;
}

// Picks the shortest form by range; U+20AC, for example, becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t codePointCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    decodeUtf8(text, i, length);
    ++count;
  }
  return count;
}

bool isControl(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

bool isWhiteSpace(char32_t cp) { return u_isUWhiteSpace(static_cast<UChar32>(cp)) != 0; }

std::string_view trimLeadingSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 0;
    char32_t cp = decodeUtf8(text, i, length);
    // Stops at the first code point that is not white space; a malformed byte reads as U+FFFD and
    // also ends the trim.
    if (!isWhiteSpace(cp) || (cp == 0xFFFD && length == 1)) break;
    i += length;
  }
  return text.substr(i);
}

std::string_view trimSpace(std::string_view text) {
  text = trimLeadingSpace(text);
  // Walk forward remembering where the last non-space character ended, since
  // UTF-8 is simplest to decode in that direction.
  std::size_t end = 0;
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    char32_t cp = decodeUtf8(text, i, length);
    // end stays 0 when every code point is white space, so the result is then empty.
    if (!isWhiteSpace(cp)) end = i + length;
  }
  return text.substr(0, end);
}

bool validText(std::string_view value, std::size_t min, std::size_t max) {
  std::size_t count = 0;
  for (std::size_t i = 0, length = 0; i < value.size(); i += length) {
    // A control character fails at once, before the length is known; an invalid byte counts as one
    // code point and is not a control.
    if (isControl(decodeUtf8(value, i, length))) return false;
    ++count;
  }
  return count >= min && count <= max;
}

bool finiteRange(double value, double low, double high) {
  return std::isfinite(value) && value >= low && value <= high;
}

namespace {

template <class Map>
void appendMapped(std::string& out, std::string_view text, Map map) {
  // The input's size is only a guess, since a mapped character can take a different number of
  // bytes.
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    auto c = static_cast<unsigned char>(text[i]);
    // ASCII bytes skip decoding and encoding, and the mapped value is cast back to a single byte.
    if (c < 0x80) {
      out += static_cast<char>(map(c));
      length = 1;
      continue;
    }
    appendUtf8(out, map(decodeUtf8(text, i, length)));
  }
}

template <class Map>
std::string mapCodePoints(std::string_view text, Map map) {
  std::string out;
  appendMapped(out, text, map);
  return out;
}

char32_t lowerCodePoint(char32_t cp) {
  // ASCII, the common case, has only A to Z to map, the same as ICU does.
  if (cp < 0x80) return cp >= U'A' && cp <= U'Z' ? cp + (U'a' - U'A') : cp;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp)));
}

}  // namespace

std::string toLower(std::string_view text) { return mapCodePoints(text, lowerCodePoint); }

void appendLower(std::string& out, std::string_view text) { appendMapped(out, text, lowerCodePoint); }

std::string toUpper(std::string_view text) {
  return mapCodePoints(text, [](char32_t cp) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp))); });
}

bool equalFold(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    std::size_t la = 0;
    std::size_t lb = 0;
    char32_t ca = decodeUtf8(a, i, la);
    char32_t cb = decodeUtf8(b, j, lb);
    // Equal code points skip ICU; otherwise both are folded, so the texts may differ in byte
    // length and keep separate indexes.
    if (ca != cb && u_foldCase(static_cast<UChar32>(ca), U_FOLD_CASE_DEFAULT) !=
                        u_foldCase(static_cast<UChar32>(cb), U_FOLD_CASE_DEFAULT)) {
      return false;
    }
    i += la;
    j += lb;
  }
  // Both texts must be used up, so a proper prefix of the other does not match.
  return i == a.size() && j == b.size();
}

}  // namespace lumakor::text
