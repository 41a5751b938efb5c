#pragma once

// Text helpers shared by the validators: code point counting, the control
// character rule, Unicode white space, and simple case mappings.

#include <cstddef>
#include <string>
#include <string_view>

namespace lumakor::text {

// decodeUtf8 reads the code point at `text[at]` and its byte length. A byte
// that does not start a well-formed sequence reads as U+FFFD with length 1.
char32_t decodeUtf8(std::string_view text, std::size_t at, std::size_t& length);
// appendUtf8 writes `codePoint` in UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

// codePointCount counts the code points of `text` (an invalid byte counts as one).
std::size_t codePointCount(std::string_view text);

// isControl is true for U+0000 to U+001F and U+007F to U+009F.
bool isControl(char32_t codePoint);

// isWhiteSpace is true for characters with the Unicode White_Space property:
// U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000.
bool isWhiteSpace(char32_t codePoint);

// trimSpace returns `text` without leading and trailing white space.
std::string_view trimSpace(std::string_view text);
// trimLeadingSpace returns `text` without leading white space.
std::string_view trimLeadingSpace(std::string_view text);

// validText: the length of `value` in code points lies from `min` to `max`
// inclusive and no character is a control character.
bool validText(std::string_view value, std::size_t min, std::size_t max);

// finiteRange: `value` is neither NaN nor infinite and lies from `low` to
// `high` inclusive.
bool finiteRange(double value, double low, double high);

// toLower maps every character to its simple lower-case form.
std::string toLower(std::string_view text);
// appendLower appends toLower(text) to `out`.
void appendLower(std::string& out, std::string_view text);
// toUpper maps every character to its simple upper-case form.
std::string toUpper(std::string_view text);
// equalFold compares two texts under simple Unicode case folding.
bool equalFold(std::string_view a, std::string_view b);

}  // namespace lumakor::text
