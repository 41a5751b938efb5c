#pragma once

// The content type of a served file: from its extension when the extension
// is known, otherwise from the file's first bytes.

#include <string_view>

namespace lumakor::web {

// The content type of plain UTF-8 text, also that of the server's own short
// answers to file requests.
inline constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

// How many leading bytes of a file sniffing looks at.
inline constexpr std::size_t kSniffLength = 512;

// contentTypeForName returns the content type that the extension of `name`
// stands for (letter case ignored), or "" for an unknown extension.
std::string_view contentTypeForName(std::string_view name);

// sniffContentType guesses the content type of a file from its first bytes
// (at most kSniffLength of them): HTML and XML by their opening markup,
// common image and font formats and PDF by their signatures, text that is
// valid UTF-8 without binary control bytes as plain text, and anything else
// as application/octet-stream. `truncated` says whether the file goes on
// past `head`, so that a character cut at the end is not held against it.
std::string_view sniffContentType(std::string_view head, bool truncated);

}  // namespace lumakor::web
