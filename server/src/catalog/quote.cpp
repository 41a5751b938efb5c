/*
 * Walks the UTF-8 text one decoded code point at a time: printable ones are copied as their
 * original bytes, quotes and backslashes get a backslash, and everything else becomes a named or
 * hex escape built by appendHex. printable decides through ICU's general-category masks.
 */
#include "catalog/quote.h"

#include <unicode/uchar.h>

#include <cstdio>

#include "text/text.h"

namespace lumakor {

namespace {

// printable: letters, marks, numbers, punctuation and symbols, and the
// ASCII space; other spaces, controls, format characters and unassigned
// code points are escaped.
bool printable(char32_t codePoint) {
  if (codePoint == U' ') return true;
  constexpr auto kVisible = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  return (U_GET_GC_MASK(static_cast<UChar32>(codePoint)) & kVisible) != 0;
}

void appendHex(std::string& out, const char* format, unsigned value) {
  char buffer[16];
  int n = std::snprintf(buffer, sizeof buffer, format, value);
  out.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::string quoteText(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    char32_t c = text::decodeUtf8(text, i, length);
    // A real U+FFFD takes three bytes in UTF-8, so a one-byte result marks a byte that is not
    // UTF-8, shown as that byte.
    if (c == 0xFFFD && length == 1) {
      appendHex(out, "\\x%02x", static_cast<unsigned char>(text[i]));
    } else if (c == U'"' || c == U'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (printable(c)) {
      out.append(text.substr(i, length));
    } else {
      switch (c) {
        case U'\a': out += "\\a"; break;
        case U'\b': out += "\\b"; break;
        case U'\f': out += "\\f"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\t': out += "\\t"; break;
        case U'\v': out += "\\v"; break;
        default:
          if (c < U' ' || c == 0x7F) {
            appendHex(out, "\\x%02x", static_cast<unsigned>(c));
          } else if (c < 0x10000) {
            appendHex(out, "\\u%04x", static_cast<unsigned>(c));
          } else {
            appendHex(out, "\\U%08x", static_cast<unsigned>(c));
          }
      }
    }
  }
  out += '"';
  return out;
}

}  // namespace lumakor
